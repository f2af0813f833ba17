#pragma once
// Virtual key to engine key code: the table the key handler and the GUI events share.

// The engine key code of a virtual key; 0 for keys without one (the bare shift and alt
// keys among them, which the key handler treats itself) and for codes of 256 and above.
int VirtualKeyToKeyCode(int virtualKey);
