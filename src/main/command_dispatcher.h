#pragma once
// The invoke handler: exact-name dispatch over the command table. Each command's
// items (calling window, managed state, arguments) are taken in order before its
// body runs; the first that cannot be taken rejects the call.
#include "src/main/invoke_call.h"

namespace qwib::host {

class HostApp;

// False when the name is no command: the call is untouched and the shell answers it.
bool invoke_handler(InvokeCall call, HostApp& app);

}  // namespace qwib::host
