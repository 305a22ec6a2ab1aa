// Tests that put a window on the desktop run under Xvfb, where no window manager has created
// the WM_STATE family of atoms. JUCE looks those up without creating them when it opens its
// display, and a window created with the missing atoms dies with BadAtom. Interning them here,
// during static initialisation and so before JUCE connects, from a connection that stays open
// for the whole run, keeps them alive. libX11 is loaded at run time, as JUCE loads it, so the
// test executable needs no X11 link of its own.
#include <dlfcn.h>

#include <initializer_list>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
            if (x11 == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
            if (openDisplay == nullptr || internAtom == nullptr)
                return;

            display = openDisplay (nullptr);
            if (display == nullptr)
                return;

            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                      "WM_STATE", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                                      "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
                internAtom (display, name, 0); // a round trip each: the atom exists on return
        }

        void* display = nullptr; // never closed, so the server cannot reset and forget the atoms
    };

    const WindowManagerAtoms windowManagerAtoms;
}
