// ViewKinds: the kinds of view the frame can open.
#pragma once

// Registers every kind with the frame; called once before the first window opens.
void RegisterViewKinds();
