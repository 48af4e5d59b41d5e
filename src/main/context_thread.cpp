/*
 * Runs the builder on a new thread with the requested stack size and blocks until it ends. A Job
 * on the caller's stack carries the builder in and the result out.
 */
#include "src/main/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>

namespace qwib::host {
namespace {

struct Job {
  const std::function<GeneratedContext()>* builder;
  ContextBuild* out;
};

void* runJob(void* data) {
  auto* job = static_cast<Job*>(data);
  // An exception leaving a thread's start routine would terminate the process, so it is turned
  // into a status and text.
  try {
    job->out->context = (*job->builder)();
    job->out->status = ContextBuild::Status::Built;
  } catch (const std::exception& e) {
    job->out->status = ContextBuild::Status::Panicked;
    job->out->error = e.what();
  } catch (...) {
    job->out->status = ContextBuild::Status::Panicked;
    job->out->error = "unknown error";
  }
  return nullptr;
}

}  // namespace

ContextBuild buildContextOnThread(const std::function<GeneratedContext()>& builder, std::size_t stackSize) {
  ContextBuild out;
  Job job{&builder, &out};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stackSize);
  pthread_t thread;
  // A refused stack size skips creation and is reported the same way. Pthread calls return their
  // error number, hence strerror(rc).
  if (rc == 0) rc = pthread_create(&thread, &attr, runJob, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    out.status = ContextBuild::Status::ThreadFailed;
    out.error = std::strerror(rc);
    return out;
  }
  pthread_setname_np(thread, "app-context");
  // The thread writes into this function's locals, so it must end before they are returned.
  pthread_join(thread, nullptr);
  return out;
}

}  // namespace qwib::host
