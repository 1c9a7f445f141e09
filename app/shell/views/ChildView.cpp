// CChildView: the kind a view was made as stays its kind.
#include "ChildView.h"

CChildView::CChildView(int viewKind, QWidget* parent) : QWidget(parent), kind(viewKind) {}
