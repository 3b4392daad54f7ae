// The user-defaults keys of the application's settings.
#pragma once

namespace vantorel::SettingsKeys {

// Each string is the name a value is stored under. Changing one hides what users have saved, and
// readStoredSettings then uses its fallback, which is true here.
inline constexpr const char* isStrictLocalMode = "KestrovaAI.isStrictLocalMode";
inline constexpr const char* selectedEngineType = "KestrovaAI.selectedEngineType";
inline constexpr const char* activeOllamaModelTag = "KestrovaAI.activeOllamaModelTag";
inline constexpr const char* enableThinking = "KestrovaAI.enableThinking";
// Holds text, matched exactly: "Manual Cap" selects the manual mode, and other text or none
// selects the elastic one.
inline constexpr const char* tokenBudgetMode = "KestrovaAI.tokenBudgetMode";
inline constexpr const char* elasticCeilingTokens = "KestrovaAI.elasticCeilingTokens";
inline constexpr const char* manualMaxOutputTokens = "KestrovaAI.manualMaxOutputTokens";
// Holds an integer in which 0 stands for always, -1 for never and 30 for thirty seconds.
inline constexpr const char* preflightThreshold = "KestrovaAI.preflightThreshold";
inline constexpr const char* confirmCloudRequests = "KestrovaAI.confirmCloudRequests";
inline constexpr const char* obfuscateCloudPII = "KestrovaAI.obfuscateCloudPII";
inline constexpr const char* selectedCloudProvider = "KestrovaAI.selectedCloudProvider";
inline constexpr const char* cloudBaseURL = "KestrovaAI.cloudBaseURL";
inline constexpr const char* cloudModelId = "KestrovaAI.cloudModelId";
// Differs from earlierActiveMatterId in its prefix, so the two name separate stored values.
inline constexpr const char* activeMatterId = "Vantorel.activeMatterId";
inline constexpr const char* earlierActiveMatterId = "KestrovaAI.activeMatterId";
inline constexpr const char* hasCompletedOnboardingPrompt = "KestrovaAI.hasCompletedOnboardingPrompt";
inline constexpr const char* hasCompletedWelcomeOnboarding = "Vantorel.hasCompletedWelcomeOnboarding";

} // namespace vantorel::SettingsKeys
