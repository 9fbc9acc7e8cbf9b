#pragma once
// The Stripe tool: a band of rows (point 0 holds its first and last row).
void ToolStripeInit();
