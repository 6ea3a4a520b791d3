// The system's control classes as a dialog template names them most briefly: by the atom
// that the system gives each of them (2 words), in place of their names (up to 7 words
// each). The controls are the same; GetClassName still says "Button", "Edit", "Static".
#pragma once

#define BUTTON_CLASS 0x0080
#define EDIT_CLASS 0x0081
#define STATIC_CLASS 0x0082
