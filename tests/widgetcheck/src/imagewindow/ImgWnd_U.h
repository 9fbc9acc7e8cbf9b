#pragma once
// The door: what it declares is what its takers must use.
class QWidget;
void ImgWndShow(int Index);
extern int ImgWndDefaultLeft;
