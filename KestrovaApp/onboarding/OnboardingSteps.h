// The fixed shape of the onboarding's six steps: how tall the sheet is, how full the progress
// bar, what the primary button says and when it may be pressed. Pure rules over the step number
// and the engine choice, shared by the sheet's controller and its tests.
#pragma once

#include <QString>

namespace vantorel {

// The onboarding's choice of engine: `local` is the Ollama engine with a local model, `cloud`
// the "Cloud / API" engine.
enum class EngineChoice { local, cloud };

namespace OnboardingSteps {

inline constexpr int firstStep = 1;
inline constexpr int setupStep = 5;
inline constexpr int lastStep = 6;
inline constexpr int sheetWidth = 650;
inline constexpr int maximumSheetHeight = 740;

// The sheet's height for the step; any step past 5 counts as the last.
int targetSheetHeight(int step, EngineChoice choice);
// The share of the progress bar filled on the step.
double progressFraction(int step);
// "STEP 3 OF 6"
QString stepCounterText(int step);
// "Get Started →", "Continue →" or "Enter Vantorel →".
QString primaryButtonLabel(int step);
// The primary button is disabled only on the setup step: while a local setup runs, or while
// the cloud choice lacks the exposure consent.
bool isNextDisabled(int step, EngineChoice choice, bool isSettingUpOllama,
                    bool acknowledgeCloudExposure);
// The hint beside the primary button while the cloud consent is missing on the setup step.
bool showsConsentHint(int step, EngineChoice choice, bool acknowledgeCloudExposure);
bool showsBackButton(int step);
bool showsSkipButton(int step);

} // namespace OnboardingSteps
} // namespace vantorel
