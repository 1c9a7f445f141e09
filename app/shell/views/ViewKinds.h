// ViewKinds: the kinds of view the frame can open, and what makes each.
#pragma once

#include <functional>

class CChildView;
class ViewHost;

using ViewFactory = std::function<CChildView*(ViewHost& host)>;

// A kind's factory; registering again replaces it. A kind without one opens nothing.
void RegisterView(int kind, ViewFactory factory);
bool HasView(int kind);
// A new view of kind for host; null without a factory.
CChildView* MakeView(int kind, ViewHost& host);

// Registers every kind this program has; called once before the first window opens.
void RegisterViewKinds();
