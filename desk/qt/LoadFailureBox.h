#pragma once
// Tells the user that the start-up window cannot be loaded, and waits until the
// message is dismissed.
void showLoadFailureBox();
