/*
 * Keeps a colour renderbuffer behind a framebuffer object and blits it to the window's
 * framebuffer. A frame calls bind(), draws, then calls show(), which relies on that bind() having
 * returned true. All GL calls go through pointers loaded in the constructor; if one is missing,
 * usable_ stays false and bind() refuses every frame.
 */
#include "app/present/kept_frame.hpp"

#include <SDL.h>

namespace vtl {

KeptFrame::KeptFrame()
    : gen_fb_(reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"))),
      del_fb_(reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"))),
      bind_fb_(reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"))),
      gen_rb_(reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(SDL_GL_GetProcAddress("glGenRenderbuffers"))),
      del_rb_(reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteRenderbuffers"))),
      bind_rb_(reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(SDL_GL_GetProcAddress("glBindRenderbuffer"))),
      storage_(reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(SDL_GL_GetProcAddress("glRenderbufferStorage"))),
      attach_(reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(SDL_GL_GetProcAddress("glFramebufferRenderbuffer"))),
      status_(reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(SDL_GL_GetProcAddress("glCheckFramebufferStatus"))),
      blit_(reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"))) {
  usable_ = gen_fb_ && del_fb_ && bind_fb_ && gen_rb_ && del_rb_ && bind_rb_ && storage_ && attach_ && status_ && blit_;
}

bool KeptFrame::bind(int w, int h, bool& fresh) {
  fresh = false;
  if (!usable_ || w <= 0 || h <= 0) return false;
  // New storage has undefined contents, so a first use or a changed size sets `fresh` and the
  // caller must draw the whole picture.
  if (fb_ == 0 || w != w_ || h != h_) {
    release();
    gen_fb_(1, &fb_);
    gen_rb_(1, &rb_);
    bind_rb_(GL_RENDERBUFFER, rb_);
    storage_(GL_RENDERBUFFER, GL_RGBA8, w, h);
    bind_rb_(GL_RENDERBUFFER, 0);
    bind_fb_(GL_FRAMEBUFFER, fb_);
    attach_(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_);
    // An incomplete framebuffer is given up for good: the window is bound again, and with usable_
    // false later frames do not retry the allocation.
    if (status_(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      bind_fb_(GL_FRAMEBUFFER, 0);
      release();
      usable_ = false;
      return false;
    }
    w_ = w;
    h_ = h;
    fresh = true;
  }
  bind_fb_(GL_FRAMEBUFFER, fb_);
  return true;
}

void KeptFrame::show() {
  // Reading and drawing are bound separately for the blit; source and target rectangles are equal,
  // so nothing is scaled.
  bind_fb_(GL_READ_FRAMEBUFFER, fb_);
  bind_fb_(GL_DRAW_FRAMEBUFFER, 0);
  blit_(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  bind_fb_(GL_FRAMEBUFFER, 0);
}

// May be called repeatedly or when nothing was made: zero names skip the deletes, and with them
// the possibly null pointers. A later bind() builds the buffer again.
void KeptFrame::release() {
  if (fb_) del_fb_(1, &fb_);
  if (rb_) del_rb_(1, &rb_);
  fb_ = rb_ = 0;
  w_ = h_ = 0;
}

}  // namespace vtl
