/*
 * Declares TImgWnd without defining it, so includers get only the name.
 */
#pragma once
class TImgWnd;
