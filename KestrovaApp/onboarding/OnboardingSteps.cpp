#include "KestrovaApp/onboarding/OnboardingSteps.h"

#include <array>

namespace vantorel {

namespace OnboardingSteps {

int targetSheetHeight(int step, EngineChoice choice) {
    const bool cloud = choice == EngineChoice::cloud;
    switch (step) {
    case 1:
        return 540;
    case 2:
        return 500;
    case 3:
        return 510;
    case 4:
        return cloud ? 560 : 520;
    case 5:
        return cloud ? 590 : 620;
    default:
        return 500;
    }
}

double progressFraction(int step) {
    constexpr std::array<double, 5> fractions = {0.18, 0.34, 0.5, 0.68, 0.84};
    return step >= 1 && step <= 5 ? fractions[static_cast<std::size_t>(step - 1)] : 1.0;
}

QString stepCounterText(int step) {
    return QStringLiteral("STEP %1 OF 6").arg(step);
}

QString primaryButtonLabel(int step) {
    if (step <= firstStep) {
        return QStringLiteral("Get Started →");
    }
    return step <= setupStep ? QStringLiteral("Continue →") : QStringLiteral("Enter Vantorel →");
}

bool isNextDisabled(int step, EngineChoice choice, bool isSettingUpOllama,
                    bool acknowledgeCloudExposure) {
    if (step != setupStep) {
        return false;
    }
    return isSettingUpOllama || (choice == EngineChoice::cloud && !acknowledgeCloudExposure);
}

bool showsConsentHint(int step, EngineChoice choice, bool acknowledgeCloudExposure) {
    return step == setupStep && choice == EngineChoice::cloud && !acknowledgeCloudExposure;
}

bool showsBackButton(int step) {
    return step >= 2;
}

bool showsSkipButton(int step) {
    return step <= setupStep;
}

} // namespace OnboardingSteps
} // namespace vantorel
