/*
 * Asks the host once whether this program writes the profile, and passes a request to the page's
 * locks only after a yes.
 */
#include "game/persistence/host_profile_locks.h"

#include <string>

#include "game/browser/host_channel.h"

namespace qwib {

Pending<bool> HostProfileLocks::profileWriter() {
  if (writer_) return *writer_;
  Pending<bool> answer;
  // Stored before the call, so requests made meanwhile share one answer. A reply that is not a
  // boolean counts as true; only an explicit false refuses.
  writer_ = answer;
  // A channel that fails says nothing of another program: the page's own rule decides.
  host_.invoke(
      "desktop_profile_writer", Json::object(),
      [answer](Json reply) mutable { answer.resolve(!reply.is_boolean() || reply.get<bool>()); },
      [answer](std::string) mutable { answer.resolve(true); });
  return answer;
}

Pending<Locks::Handle> HostProfileLocks::requestIfAvailable(std::string_view nameView) {
  Pending<Handle> result;
  // The name is copied because its view may be gone once the answer settles.
  profileWriter().onSettled([this, result, name = std::string(nameView)](const Pending<bool>& writer) mutable {
    if (!writer.value()) {
      result.resolve(0);
      return;
    }
    pageLocks_.requestIfAvailable(name).onSettled([result](const Pending<Handle>& lock) mutable {
      if (lock.isRejected()) {
        result.reject(lock.error());
      } else {
        result.resolve(lock.value());
      }
    });
  });
  return result;
}

}  // namespace qwib
