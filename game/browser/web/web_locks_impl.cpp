/*
 * Requests named locks from JS and returns the outcome as a Pending. The handle number is picked
 * here and sent with the request, while the reply comes through the record database object, which
 * must therefore outlive this one's use of it.
 */
#include "game/browser/web/web_locks_impl.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "game/browser/web/web_record_db_impl.h"

extern "C" {
int qwib_locks_supported();
void qwib_locks_request(int id, int handle, const char* name);
void qwib_locks_release(int handle);
}

namespace qwib {

bool WebLocksImpl::supported() { return qwib_locks_supported() != 0; }

Pending<Locks::Handle> WebLocksImpl::requestIfAvailable(std::string_view name) {
  Pending<Handle> result;
  Handle handle = next_++;
  int id = answers_.expectAnswer([result](int status, std::string text) mutable {
    // atoi yields 0, not an error, for a text without a leading number.
    if (status == 0)
      result.resolve(std::atoi(text.c_str()));
    else
      result.reject(std::make_exception_ptr(std::runtime_error(text)));
  });
  qwib_locks_request(id, handle, std::string(name).c_str());
  return result;
}

void WebLocksImpl::release(Handle lock) { qwib_locks_release(lock); }

}  // namespace qwib
