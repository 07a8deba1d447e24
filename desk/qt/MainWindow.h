#pragma once
// MainWindow: the program's one window with its fixed controls. Other code reaches the
// controls by their names. Closing (close box, Alt+F4, Esc) is reported once through
// closeAccepted; the window is off the screen right after that signal returns.
#include "desk/qt/PictureBox.h"
#include "save/SaveDialogSettings.h"
#include "desk/qt/IntervalTimer.h"
#include "desk/qt/LinkLabel.h"
#include "desk/qt/NumberEdit.h"
#include "desk/qt/TextLabel.h"
#include "desk/qt/WindowDrag.h"

#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Creates the window in the window system (still hidden). False when it is refused.
    bool createNativeWindow();

    // Where the outer frame's top-left corner goes on a screen of the given size.
    static QPoint centredOrigin(QSize screen);
    // The same on a screen with its place on the desktop (its origin need not be 0, 0).
    static QPoint centredOrigin(const QRect& screen);
    static constexpr QSize outerSize{233, 264};
    static constexpr QSize clientSize{227, 239};

    // The controls, in the order they are created.
    QPushButton viewAvatarButton;
    NumberEdit qqNumberEdit;
    TextLabel qqNumberLabel;
    QPushButton viewGroupIconButton;
    NumberEdit groupNumberEdit;
    TextLabel groupNumberLabel;
    QGroupBox avatarFrame;
    PictureBox avatarPicture;
    PictureBox groupIconPicture;
    QGroupBox groupIconFrame;
    SaveDialogSettings avatarSaveDialog;
    QPushButton saveAvatarButton;
    QPushButton saveGroupIconButton;
    SaveDialogSettings groupIconSaveDialog;
    LinkLabel makerLink;
    TextLabel clockLabel;
    IntervalTimer clockTimer;
    TextLabel versionLabel;

signals:
    void closeAccepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeControls();
    void stackControls();
    void setFocusCycle();
    bool isDragHandle(const QObject* object) const;
    bool handleWindowKey(const QKeyEvent& key);

    WindowDrag drag{*this};
    bool closing = false;
};
