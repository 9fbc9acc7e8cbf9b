/*
 * Gives includers an incomplete TSomeForm, enough for pointers and references.
 */
#pragma once
class TSomeForm;
