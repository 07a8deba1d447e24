#pragma once
// Tells the user that the start-up window cannot be loaded; returns once dismissed.
void showLoadFailureBox();
