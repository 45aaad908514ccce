// The upload thread and its job.
#include "transition/zone_upload.h"

#include <cstring>

#include "base/little_endian.h"
#include "net/cycle/send_failure_messages.h"
#include "platform/gui_port.h"
#include "platform/threads.h"
#include "shell/slots/server_state.h"
#include "transition/transition_notices.h"
#include "wire/tags.h"

namespace {

// Belongs to the thread from its start; later commands do not change it.
struct UploadJob {
    ServerState* state;
    int slot;
    std::string bytes;
    SendCycle cycle;  // handed over by the command that started the upload
    bool activate;
    unsigned char activation[kTagSize + outbound::kActt.bodyLength];  // "actt" and the check mode,
                                                                      // when activate
};

void uploadThreadBody(void* arg) {
    auto* job = static_cast<UploadJob*>(arg);
    ServerState& state = *job->state;
    const int slot = job->slot;
    UserSlot& s = state.slots.slot(slot);
    const bool sent = job->cycle.send(job->bytes.data(), static_cast<int>(job->bytes.size())) &&
                      (!job->activate || job->cycle.send(job->activation, sizeof job->activation));
    // The client will not confirm zones it did not get whole.
    if (!sent) s.zonesUploaded.store(0);
    // The slot is not touched after its cycle is given back (with the job): a release may free
    // it then. The window and the message come after, so that a release waiting for the cycle
    // on the GUI thread cannot wait for this thread.
    delete job;
    if (sent) return;
    // The process-wide handle: the window checks that it still shows this slot.
    const WindowHandle window = state.dialogs.transition.load();
    if (window != 0) state.gui->slotNotify(window, kUploadFailed, slot);
    showSendFailure(*state.gui, SendPlace::ZoneUpload, SendResult::Short);
}

}  // namespace

bool startUpload(ServerState& state, int slot, std::string bytes, SendCycle& cycle,
                 const std::int32_t* activateMode) {
    auto* job = new UploadJob{&state, slot, std::move(bytes), std::move(cycle), false, {}};
    if (activateMode != nullptr) {
        job->activate = true;
        std::memcpy(job->activation, outbound::kActt.text, kTagSize);
        le::putI32(job->activation + kTagSize, *activateMode);
    }
    if (threads::start(uploadThreadBody, job)) return true;
    cycle = std::move(job->cycle);
    delete job;
    return false;
}
