#pragma once
// A layer of a view that comes and goes: what it shows is put in place with one animation and
// taken away with another, and while it leaves it keeps drawing the content it last had, whatever
// the model says by then. Content under a new key replaces the old: the old item leaves while the
// new one comes, as when the disc turns from one phase's look to the next.
//
// Each item's presence runs from 0 (absent) to 1 (in place); how it shows (fading, growing) is up
// to the drawing. Its insertion time lets effects that play on appearing count from it.

#include "AnimatedValue.h"
#include "AnimationClock.h"

#include <QtGlobal>

#include <deque>
#include <optional>

template <class Content> class Presence {
public:
    struct Item {
        Content content;
        qint64 key = 0;
        AnimatedValue presence{0};
        // AnimationClock time it was put in place.
        double since = 0;
        bool leaving = false;

        double shown() const { return presence.value(); }
        double age() const { return AnimationClock::current().now() - since; }
    };

    // Puts content in place under key with in, or, when there is none, takes what is in place away
    // with out. The same key keeps the item in place and only brings its content up to date.
    void show(const std::optional<Content>& content, qint64 key, const Anim& in, const Anim& out) {
        Item* now = current();
        if (content && now && now->key == key) {
            now->content = *content;
            return;
        }
        if (now) {
            now->leaving = true;
            now->presence.set(0, out);
        }
        if (content) {
            Item item{*content, key, AnimatedValue(0), AnimationClock::current().now(), false};
            item.presence.set(1, in);
            list.push_back(std::move(item));
        }
        prune();
    }
    void hide(const Anim& out) { show(std::nullopt, 0, Anim::none(), out); }

    // The item in place, if any.
    Item* current() { return !list.empty() && !list.back().leaving ? &list.back() : nullptr; }
    const Item* current() const { return !list.empty() && !list.back().leaving ? &list.back() : nullptr; }

    // Leaving items first, oldest first, then the one in place: the order to draw them in.
    const std::deque<Item>& items() const { return list; }

    // Forgets the items that have left.
    void prune() {
        std::erase_if(list, [](const Item& item) {
            return item.leaving && !item.presence.isAnimating() && item.presence.value() <= 0;
        });
    }

    bool isAnimating() const {
        for (const Item& item : list)
            if (item.presence.isAnimating()) return true;
        return false;
    }

private:
    std::deque<Item> list;
};
