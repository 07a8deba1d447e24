/*
 * Builds the program's fixed-size main window. It creates and names its controls, places them at
 * fixed pixel positions, and gives the window the largest font that fits its self-drawn captions.
 * It then sets their stacking and Tab order and sends every key and mouse event of the window and
 * its children through one event filter. The order of the constructor's steps matters: the font is
 * fitted only after the controls have their sizes, and the filter goes onto the children only once
 * all of them exist where they will stay. Escape closes the window and F1 is swallowed. Mouse
 * events on the labels, frames and pictures go to drag.handleMouse, whose answer decides whether
 * they are consumed.
 */
#include "desk/qt/MainWindow.h"

#include "desk/qt/Cp936.h"
#include "desk/qt/Accessibility.h"
#include "desk/qt/CaptionFont.h"
#include "ui/Texts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#ifdef TAVIMOR_HAS_WINDOW_ICON
#include "desk/qt/WindowIcon.h"
#endif

#include <array>
#include <vector>

namespace {
const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor versionBlue(0, 136, 255);

// With autoDefault and default both off, no button becomes the default button that a Return key
// would press.
void setUpButton(QPushButton& button, const char* name, const char* text) {
    button.setObjectName(QLatin1String(name));
    button.setText(fromCp936(text));
    button.setAutoDefault(false);
    button.setDefault(false);
}

void setUpFrame(QGroupBox& frame, const char* name, const char* title) {
    frame.setObjectName(QLatin1String(name));
    frame.setTitle(fromCp936(title));
    frame.setFocusPolicy(Qt::NoFocus);
    frame.setAutoFillBackground(true);
    // The classic group frame: a thin line whose top runs through the middle of the
    // title, the title in plain weight on the frame's white, so the picture box at
    // 16 pixels down sits wholly inside the line.
    frame.setStyleSheet(QStringLiteral(
        "QGroupBox { background: white; border: 1px solid #a0a0a0; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 1px; color: black; background: white; }"));
}

// The captions the program draws itself, each with the size of its control, and the
// widest lines the clock can show: the window's font is the largest that shows them all.
std::vector<Caption> captionsOf(const MainWindow& window) {
    // The labels' text() gives code page 936 bytes, so each caption is turned back into a QString.
    // Its size is the geometry that placeControls has already set.
    std::vector<Caption> captions{
        {fromCp936(window.qqNumberLabel.text()), window.qqNumberLabel.size()},
        {fromCp936(window.groupNumberLabel.text()), window.groupNumberLabel.size()},
        {fromCp936(window.versionLabel.text()), window.versionLabel.size()},
        {fromCp936(window.makerLink.text()), window.makerLink.size(), true},
    };
    // The clock adds one caption for each line widestClockLines returns, and each is measured
    // against the clock label's size.
    for (const QString& line : widestClockLines(texts::clockLabel))
        captions.push_back({line, window.clockLabel.size()});
    return captions;
}
}  // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      viewAvatarButton(this),
      qqNumberEdit(this),
      qqNumberLabel(this, texts::qqNumberLabel, black),
      viewGroupIconButton(this),
      groupNumberEdit(this),
      groupNumberLabel(this, texts::groupNumberLabel, black),
      avatarFrame(this),
      avatarPicture(this),
      groupIconPicture(this),
      groupIconFrame(this),
      avatarSaveDialog(startSaveDialogSettings(PictureKind::Avatar)),
      saveAvatarButton(this),
      saveGroupIconButton(this),
      groupIconSaveDialog(startSaveDialogSettings(PictureKind::GroupIcon)),
      makerLink(this, texts::makerLink, makerPageLink()),
      clockLabel(this, texts::clockLabel, red),
      versionLabel(this, texts::versionLabel, versionBlue) {
    setWindowTitle(QLatin1String(texts::windowTitle));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    // The window cannot be resized: clientSize fixes its inside, while centring uses outerSize.
    setFixedSize(clientSize);
    // With no primary screen, the window stays where Qt first puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredOrigin(screen->geometry()));
#ifdef TAVIMOR_HAS_WINDOW_ICON
    applyWindowIcon(*this);
#endif

    setUpButton(viewAvatarButton, "viewAvatarButton", texts::viewButton);
    qqNumberEdit.setObjectName(QStringLiteral("qqNumberEdit"));
    qqNumberLabel.setObjectName(QStringLiteral("qqNumberLabel"));
    setUpButton(viewGroupIconButton, "viewGroupIconButton", texts::viewButton);
    groupNumberEdit.setObjectName(QStringLiteral("groupNumberEdit"));
    groupNumberLabel.setObjectName(QStringLiteral("groupNumberLabel"));
    setUpFrame(avatarFrame, "avatarFrame", texts::avatarFrame);
    avatarPicture.setObjectName(QStringLiteral("avatarPicture"));
    groupIconPicture.setObjectName(QStringLiteral("groupIconPicture"));
    setUpFrame(groupIconFrame, "groupIconFrame", texts::groupIconFrame);
    setUpButton(saveAvatarButton, "saveAvatarButton", texts::saveAvatarButton);
    setUpButton(saveGroupIconButton, "saveGroupIconButton", texts::saveGroupIconButton);
    makerLink.setObjectName(QStringLiteral("makerLink"));
    clockLabel.setObjectName(QStringLiteral("clockLabel"));
    versionLabel.setObjectName(QStringLiteral("versionLabel"));

    // placeControls must come before the font is fitted, because captionsOf reads each control's
    // size from the geometry set there.
    placeControls();
    setFont(fittingFont(font(), captionsOf(*this)));
    stackControls();
    setFocusCycle();
    installEventFilter(this);
    // findChildren searches recursively, and it runs after the picture boxes have moved into their
    // group boxes, so they get the filter too.
    for (QWidget* part : findChildren<QWidget*>()) part->installEventFilter(this);
    describeForAssistiveTools(*this);
}

MainWindow::~MainWindow() {
    // The picture boxes are members of the window: give them back to it so that their
    // group boxes, destroyed first, do not delete them.
    avatarPicture.setParent(this);
    groupIconPicture.setParent(this);
}

bool MainWindow::createNativeWindow() {
    create();
    // create() returns nothing, so success is read from the handles: both the QWindow and its
    // platform window must exist.
    return windowHandle() != nullptr && windowHandle()->handle() != nullptr;
}

// For a 1920 by 1080 screen and a 240 by 260 window, the origin is ((1920-240)/2, (1080-260)/2) =
// (840, 410). A screen 99 pixels narrower than the window gives -49, not -50.
QPoint MainWindow::centredOrigin(QSize screen) {
    // Integer division drops the fraction (toward zero), also on a screen smaller than the window.
    return {(screen.width() - outerSize.width()) / 2, (screen.height() - outerSize.height()) / 2};
}

QPoint MainWindow::centredOrigin(const QRect& screen) {
    // Adding the screen's own top-left corner keeps the window centred on a screen that does not
    // start at 0,0.
    return screen.topLeft() + centredOrigin(screen.size());
}

void MainWindow::placeControls() {
    // Every position is a fixed pixel in the client area; each number label sits one pixel lower
    // than the edit beside it.
    qqNumberLabel.setGeometry(8, 11, 44, 24);
    qqNumberEdit.setGeometry(56, 10, 96, 24);
    viewAvatarButton.setGeometry(158, 10, 64, 24);
    groupNumberLabel.setGeometry(8, 43, 44, 24);
    groupNumberEdit.setGeometry(56, 42, 96, 24);
    viewGroupIconButton.setGeometry(158, 42, 64, 24);
    avatarFrame.setGeometry(23, 74, 88, 80);
    groupIconFrame.setGeometry(119, 74, 88, 80);
    saveAvatarButton.setGeometry(26, 164, 80, 24);
    saveGroupIconButton.setGeometry(123, 164, 80, 24);
    clockLabel.setGeometry(4, 194, 221, 16);
    makerLink.setGeometry(0, 213, 114, 16);
    versionLabel.setGeometry(129, 213, 84, 16);
    // Each picture box keeps its left and top when it moves into its group box.
    avatarPicture.setGeometry(8, 16, 72, 56);
    groupIconPicture.setGeometry(8, 16, 72, 56);
    // From here on, the group boxes are the pictures' parents, which is why the destructor takes
    // them back. Changing a widget's parent hides it, so they are shown again below.
    avatarPicture.setParent(&avatarFrame);
    groupIconPicture.setParent(&groupIconFrame);
    avatarPicture.setVisible(true);
    groupIconPicture.setVisible(true);
}

// Back to front; each raise() puts the control in front of those raised before it.
void MainWindow::stackControls() {
    // The picture boxes are not in this list, because they are children of the frames and are
    // stacked there.
    const std::array<QWidget*, 13> backToFront{
        &viewAvatarButton, &qqNumberEdit,      &qqNumberLabel,       &viewGroupIconButton,
        &groupNumberEdit,  &groupNumberLabel,  &avatarFrame,         &groupIconFrame,
        &saveAvatarButton, &saveGroupIconButton, &makerLink,         &clockLabel,
        &versionLabel};
    for (QWidget* control : backToFront) control->raise();
}

void MainWindow::setFocusCycle() {
    // These six controls take focus, in Tab order; the labels, frames, link and pictures are left
    // out.
    const std::array<QWidget*, 6> cycle{&viewAvatarButton, &qqNumberEdit,     &viewGroupIconButton,
                                        &groupNumberEdit,  &saveAvatarButton, &saveGroupIconButton};
    for (size_t i = 1; i < cycle.size(); ++i) setTabOrder(cycle[i - 1], cycle[i]);
}

bool MainWindow::isDragHandle(const QObject* object) const {
    return object == this || object == &qqNumberLabel || object == &groupNumberLabel ||
           object == &clockLabel || object == &versionLabel || object == &avatarFrame ||
           object == &groupIconFrame || object == &avatarPicture || object == &groupIconPicture;
}

// Keys are seen here before the control with the focus gets them.
bool MainWindow::handleWindowKey(const QKeyEvent& key) {
    // Only Control, Shift and Alt are checked, so any other modifier bit, such as Meta, does not
    // stop Escape from closing the window.
    const Qt::KeyboardModifiers held =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (key.key() == Qt::Key_Escape && held == Qt::NoModifier) {
        close();
        return true;
    }
    // F1 is consumed with any modifiers held and does nothing. Every other key, including Escape
    // with a modifier held, goes on to the focused control.
    return key.key() == Qt::Key_F1;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleWindowKey(*static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Mouse events on controls that are not drag handles, such as the buttons, edits and link,
        // are never consumed here.
        return isDragHandle(watched) && drag.handleMouse(event);
    default:
        return false;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close is always accepted; the closing flag makes closeAccepted fire only once, even if
    // closeEvent comes again.
    event->accept();
    if (closing) return;
    closing = true;
    emit closeAccepted();
}
