// The peer of the start-up benchmark: the least a Qt Widgets program does to show a
// window of the main window's client size with a title. It ends when the window is closed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal window"));
  window.setFixedSize(227, 239);
  window.show();
  return QApplication::exec();
}
