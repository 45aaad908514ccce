// RecordingRequest: the list operations on the block.
#include "shell/slots/recording_request.h"

void RecordingRequest::removeVar(int k, int count) {
    for (int j = k; j + 1 < count; ++j) setVar(j, varId(j + 1), varType(j + 1));
    setVar(count - 1, 0, 0);
}
