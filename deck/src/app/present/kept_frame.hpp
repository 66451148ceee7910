#pragma once
// The last picture, kept in an offscreen buffer and copied to the window at
// each swap, so that a frame redraws only where it differs from the last
// one. Without framebuffer objects every frame is drawn whole, straight to
// the window. (Software GL builds a program for the copy when it is first
// made, a good part of a second: not before the first frame.)
#include <SDL_opengl.h>

namespace vtl {

class KeptFrame {
 public:
  // With the window's context current.
  KeptFrame();
  KeptFrame(const KeptFrame&) = delete;
  KeptFrame& operator=(const KeptFrame&) = delete;
  ~KeptFrame() { release(); }

  // Binds the buffer to draw into, made anew at a new size. False when there
  // is none: the frame goes to the window. `fresh`: the buffer holds no
  // picture yet.
  bool bind(int w, int h, bool& fresh);
  // Copies the kept picture to the window; the window is bound again.
  void show();
  bool made() const { return fb_ != 0; }
  // Before the context goes.
  void release();

 private:
  PFNGLGENFRAMEBUFFERSPROC gen_fb_;
  PFNGLDELETEFRAMEBUFFERSPROC del_fb_;
  PFNGLBINDFRAMEBUFFERPROC bind_fb_;
  PFNGLGENRENDERBUFFERSPROC gen_rb_;
  PFNGLDELETERENDERBUFFERSPROC del_rb_;
  PFNGLBINDRENDERBUFFERPROC bind_rb_;
  PFNGLRENDERBUFFERSTORAGEPROC storage_;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC attach_;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status_;
  PFNGLBLITFRAMEBUFFERPROC blit_;
  bool usable_ = false;
  GLuint fb_ = 0, rb_ = 0;
  int w_ = 0, h_ = 0;
};

}  // namespace vtl
