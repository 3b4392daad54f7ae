// What the setup wizard shows for a setup state: the page, the banner under the precision
// picker, the footer's buttons and the sheet's height. Pure.
#pragma once

namespace vantorel {

struct SetupWizardInputs {
    bool isSettingUpOllama = false;
    bool setupCompletedSuccessfully = false;
    bool hasSetupError = false;
    bool hasSetupStatus = false;
    bool isSetupBlockedByStrictLocal = false;
    bool isStrictLocalMode = false;
};

struct SetupWizardLayout {
    enum class Page { modelSelection, progress, success };
    enum class Banner { none, error, status };

    Page page = Page::modelSelection;
    Banner banner = Banner::none;
    // The error banner is the orange Strict Local Mode refusal with its allow button.
    bool isBlocked = false;
    // The sheet's minimum and ideal height in points.
    int height = 590;
    bool showsCancel = true;
    bool showsInstall = true;
    bool showsStartChatting = false;

    bool operator==(const SetupWizardLayout&) const = default;
};

SetupWizardLayout setupWizardLayout(const SetupWizardInputs& inputs);

} // namespace vantorel
