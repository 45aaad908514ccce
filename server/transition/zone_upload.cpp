// The upload thread and its job.
#include "transition/zone_upload.h"

#include "net/cycle/send_cycle.h"
#include "platform/gui_port.h"
#include "platform/threads.h"
#include "shell/slots/server_state.h"

namespace {

// Belongs to the thread from its start; later commands do not change it.
struct UploadJob {
    GuiPort* gui;
    UserSlot* slot;
    std::string bytes;
};

void uploadThreadBody(void* arg) {
    auto* job = static_cast<UploadJob*>(arg);
    UserSlot& s = *job->slot;
    const bool sent = sendToUser(s, job->bytes.data(), static_cast<int>(job->bytes.size()));
    GuiPort* gui = job->gui;
    delete job;
    // The slot is not touched after its cycle is given back: a release may free it then. The
    // message comes after, so that a release waiting for the cycle on the GUI thread cannot wait
    // for this thread's message box.
    endSendCycle(s);
    if (!sent) gui->messageBox(kUploadFailedText, "Error", MessageIcon::Warning);
}

}  // namespace

bool startUpload(ServerState& state, UserSlot& slot, std::string bytes) {
    auto* job = new UploadJob{state.gui, &slot, std::move(bytes)};
    if (threads::start(uploadThreadBody, job)) return true;
    delete job;
    return false;
}
