// The windows of a fixed size (Settings, crop, the update window) as the window manager reads
// them on a real desktop: the Motif hints offer neither minimising nor maximising, the size hints
// fix the size before the window is mapped, and the window manager allows no maximising.
//
// openbox, the test desktop's window manager, ignores the Motif minimise and maximise functions
// on purpose and allows minimising every normal or dialog window whatever its hints say; a
// window manager that follows them (IceWM) allows neither. Minimising is checked only there.

#include "Fixtures.h"
#include "TestSupport.h"

#include "controller/services/UpdateWindow.h"
#include "crop/CropWindow.h"
#include "platform/window/X11WindowSystem.h"
#include "settings/SettingsWindow.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = X11WindowSystem::connection();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

std::vector<uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type) {
    xcb_connection_t* c = X11WindowSystem::connection();
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(name), type, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

bool allows(const std::vector<uint32_t>& actions, const char* action) {
    return std::find(actions.begin(), actions.end(), atom(action)) != actions.end();
}

// The running window manager's name, from its check window.
QString windowManager() {
    const xcb_window_t root = X11WindowSystem::rootWindow(X11WindowSystem::connection());
    const std::vector<uint32_t> check = property(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    if (check.empty()) return {};
    xcb_connection_t* c = X11WindowSystem::connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, check.front(), atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256), nullptr);
    QString name;
    if (reply)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    free(reply);
    return name;
}

// The Motif hints' fields and functions, and the size hints' flags (ICCCM).
constexpr uint32_t motifFunctions = 1, functionMinimize = 8, functionMaximize = 16,
                   functionClose = 32;
constexpr uint32_t minSize = 16, maxSize = 32;

void expectFixed(QWidget* window, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    // Managed: the window manager has said what it allows.
    ASSERT_TRUE(eventually([&] { return !property(id, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM).empty(); }));

    const std::vector<uint32_t> motif = property(id, "_MOTIF_WM_HINTS", atom("_MOTIF_WM_HINTS"));
    ASSERT_GE(motif.size(), 3u);
    EXPECT_TRUE(motif[0] & motifFunctions);
    EXPECT_FALSE(motif[1] & (functionMinimize | functionMaximize)) << std::hex << motif[1];
    EXPECT_TRUE(motif[1] & functionClose) << std::hex << motif[1];

    const std::vector<uint32_t> size = property(id, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
    ASSERT_GE(size.size(), 9u);
    EXPECT_EQ(size[0] & (minSize | maxSize), minSize | maxSize);
    EXPECT_EQ(size[5], size[7]) << "minimum and maximum width";
    EXPECT_EQ(size[6], size[8]) << "minimum and maximum height";

    const std::vector<uint32_t> actions = property(id, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM);
    EXPECT_FALSE(allows(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(allows(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    if (windowManager() != QLatin1String("Openbox")) {
        EXPECT_FALSE(allows(actions, "_NET_WM_ACTION_MINIMIZE")) << windowManager().toStdString();
    }
}

} // namespace

TEST(FixedWindows, offerNeitherMinimisingNorMaximising) {
    if (!X11WindowSystem::isX11()) GTEST_SKIP() << "needs a desktop of its own (with-desktop.sh)";
    ScopedDefaults defaults;
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("photo.png"));
    Fixtures::image(image, 64, 48);

    SettingsWindow settings;
    settings.show();
    expectFixed(settings.window(), "Settings");
    CropWindow::show({image}, [](const QStringList&) {});
    expectFixed(CropWindow::window, "crop");
    UpdateWindow::show(QStringLiteral("2.0"), QStringLiteral("<p>Faster</p>"), [] {});
    expectFixed(UpdateWindow::window, "update");

    if (UpdateWindow::window) UpdateWindow::window->close();
    if (CropWindow::window) CropWindow::window->close();
}
