#pragma once
// Whether the desktop asks for light or dark colours, followed while the program runs.
//
// Read from the desktop portal's colour-scheme setting; where the portal has no preference (or
// there is no portal), from the lightness of the application palette's window colour; else light.
// Colours are resolved against it at paint time, so a change needs a redraw and nothing more.

#include <QObject>

#include <functional>
#include <optional>

class PortalSettings;
class QDBusConnection;

enum class ColorScheme { light, dark };

class Appearance : public QObject {
    Q_OBJECT
public:
    // The program's one instance, following the session bus and the application palette; made at
    // first use, which must come after the application object.
    static Appearance& instance();

    // Follows the portal on the given bus (tests pass a private one).
    explicit Appearance(const QDBusConnection& bus, QObject* parent = nullptr);

    ColorScheme scheme() const;
    bool isDark() const { return scheme() == ColorScheme::dark; }

    // Fixes the scheme whatever the desktop says; none follows the desktop again. For tests.
    void force(std::optional<ColorScheme> scheme);

    // The scheme that a portal colour-scheme value stands for: 1 dark, 2 light, anything else
    // (0, no preference, or a value of the wrong type) none.
    static std::optional<ColorScheme> fromPortalValue(const QVariant& value);
    // The scheme that a palette's window colour suggests.
    static ColorScheme fromWindowColor(const QColor& window);

Q_SIGNALS:
    // The scheme in effect changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(const std::function<void()>& change);
    void readPalette();

    PortalSettings* portal = nullptr;
    std::optional<ColorScheme> portalScheme;
    ColorScheme paletteScheme = ColorScheme::light;
    std::optional<ColorScheme> forced;
};
