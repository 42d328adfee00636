// The SDL2 window front end lands with the window build.
