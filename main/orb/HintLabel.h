#pragma once
// The floating label under (or over) the orb: the hint while a slot is chosen, a refusal with its
// request action, a timed notice. One form is a pill holding the text and, at its right end, an
// optional action; with a detail it becomes a two-line card whose second line carries the detail
// and an optional action chip. It takes its natural size, never wraps or cuts its texts, and draws
// them as plain text. It draws only: clicks on the action are the orb controller's, against the
// frame the root view reports.

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QPainter;

struct HintLabel {
    explicit HintLabel(const QString& text, bool active, bool alert = false,
                       std::optional<QString> action = {}, bool actionHover = false,
                       std::optional<QString> detail = {})
        : text(text)
        , active(active)
        , alert(alert)
        , action(std::move(action))
        , actionHover(actionHover)
        , detail(std::move(detail)) {}

    QString text;
    // One-line form: the text at full strength instead of 0.82.
    bool active = false;
    // One-line form: the text in the alert colour; wins over active.
    bool alert = false;
    std::optional<QString> action;
    // The pointer is over the action.
    bool actionHover = false;
    // The second line; any detail, even an empty one, makes the two-line form.
    std::optional<QString> detail;

    bool isTwoLine() const { return detail.has_value(); }
    QSizeF idealSize() const;
    // How far the label's shadow reaches beyond its frame on each side.
    static QMarginsF shadowMargins();

    // Draws the label with its centre at centre. active is how far the text shows active (0…1),
    // actionPresence how far the action has come in (0…1).
    void paint(QPainter& painter, QPointF centre, double active, double actionPresence) const;
    void paint(QPainter& painter, QPointF centre) const {
        paint(painter, centre, this->active ? 1 : 0, action ? 1 : 0);
    }

private:
    struct Layout;
    // Laid out once per label, the frames, the room, the hit areas and every frame's drawing asking
    // for it: a label is made anew for other texts, never changed after it has been laid out.
    const Layout& layout() const;
    mutable std::shared_ptr<const Layout> laidOut;
};
