#pragma once
// At most one frame in flight: a fence after each present, waited for before
// the next frame is drawn, so a slow renderer slows the frames down instead
// of queueing them and stalling the UI thread later. glFinish where the
// context has no fences.
#include <SDL_opengl.h>

namespace vtl {

class FrameFence {
 public:
  // With the window's context current.
  FrameFence();
  FrameFence(const FrameFence&) = delete;
  FrameFence& operator=(const FrameFence&) = delete;
  void place();
  void wait();
  // Before the context goes.
  void forget();

 private:
  PFNGLFENCESYNCPROC fence_;
  PFNGLCLIENTWAITSYNCPROC wait_;
  PFNGLDELETESYNCPROC delete_;
  GLsync sync_ = nullptr;
};

}  // namespace vtl
