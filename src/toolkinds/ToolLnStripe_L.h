#pragma once
// The line stripe tool: a line with a width.
void ToolLnStripeInit();
