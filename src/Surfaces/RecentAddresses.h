#pragma once

#include <QHash>
#include <QString>
#include <iterator>
#include <list>

namespace vorn {

// Client addresses with a time each, oldest first, at most `capacity` of them (a new one
// pushes the oldest out). Every operation costs the same however many the table holds,
// except dropping the old ones, which costs what it drops: a flood of addresses can
// neither grow it without end nor make one request pay for all the others.
template <typename Value> class RecentAddresses {
public:
    struct Entry {
        QString host;
        double time = 0;
        Value value{};
    };

    explicit RecentAddresses(qsizetype capacity) : limit(capacity) {}

    // The address's entry, made with `now` as its time when there is none.
    Entry& entry(const QString& host, double now) {
        const auto found = index.constFind(host);
        if (found != index.constEnd()) return **found;
        if (qsizetype(order.size()) >= limit) {
            index.remove(order.front().host);
            order.pop_front();
        }
        order.push_back(Entry{host, now, {}});
        index.insert(host, std::prev(order.end()));
        return order.back();
    }
    // The address's entry with `now` as its time: it becomes the newest.
    Entry& renew(const QString& host, double now) {
        const auto found = index.constFind(host);
        if (found != index.constEnd()) order.splice(order.end(), order, *found);
        Entry& renewed = entry(host, now);
        renewed.time = now;
        return renewed;
    }
    const Entry* find(const QString& host) const {
        const auto found = index.constFind(host);
        return found == index.constEnd() ? nullptr : &**found;
    }
    // Drops every entry whose time is `age` seconds or more before `now`.
    void dropOlderThan(double age, double now) {
        while (!order.empty() && now - order.front().time >= age) {
            index.remove(order.front().host);
            order.pop_front();
        }
    }
    qsizetype size() const { return qsizetype(order.size()); }
    qsizetype capacity() const { return limit; }

private:
    qsizetype limit;
    std::list<Entry> order;
    QHash<QString, typename std::list<Entry>::iterator> index;
};

} // namespace vorn
