/*
 * Holds one sync object between frames: place() sets it behind the commands issued so far, wait()
 * blocks on it and deletes it. A wait() or forget() belongs between two place() calls, as place()
 * overwrites the handle.
 */
#include "app/present/frame_fence.hpp"

#include <SDL.h>

namespace vtl {

FrameFence::FrameFence()
    : fence_(reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"))),
      wait_(reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"))),
      delete_(reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"))) {}

void FrameFence::place() {
  // All three entry points are needed together. Otherwise glFinish blocks here and sync_ stays
  // null, so wait() returns at once.
  if (fence_ && wait_ && delete_)
    sync_ = fence_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  else
    glFinish();
}

void FrameFence::wait() {
  if (!sync_) return;
  // A renderer stuck for a second is not waited for any longer.
  wait_(sync_, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ull);
  forget();
}

void FrameFence::forget() {
  if (sync_) delete_(sync_);
  sync_ = nullptr;
}

}  // namespace vtl
