#pragma once
// What assistive tools (screen readers) learn about the window: every control gets a
// name and a role. Qt's own controls bring their roles; the controls the program draws
// itself (labels, the link, the picture boxes) are described here.
class MainWindow;

// Names the window's controls and makes sure the drawn ones report their roles.
void describeForAssistiveTools(MainWindow& window);
