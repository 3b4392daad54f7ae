#include "KestrovaApp/setup/SetupWizardLayout.h"

namespace vantorel {

SetupWizardLayout setupWizardLayout(const SetupWizardInputs& in) {
    SetupWizardLayout layout;
    using Page = SetupWizardLayout::Page;
    using Banner = SetupWizardLayout::Banner;
    if (in.hasSetupError) {
        layout.banner = Banner::error;
    } else if (!in.isSettingUpOllama && in.hasSetupStatus) {
        layout.banner = Banner::status;
    }
    // Blocked only while Strict Local Mode is still on: turning it off turns the banner red.
    layout.isBlocked = in.isStrictLocalMode && in.isSetupBlockedByStrictLocal;

    if (in.setupCompletedSuccessfully) {
        layout.page = Page::success;
    } else if (in.isSettingUpOllama) {
        layout.page = Page::progress;
    }

    if (in.isSettingUpOllama || in.setupCompletedSuccessfully) {
        layout.height = 420;
    } else {
        layout.height = layout.banner != Banner::none ? 680 : 590;
    }

    layout.showsStartChatting = in.setupCompletedSuccessfully;
    layout.showsCancel = !in.setupCompletedSuccessfully;
    layout.showsInstall = !in.setupCompletedSuccessfully && !in.isSettingUpOllama;
    return layout;
}

} // namespace vantorel
