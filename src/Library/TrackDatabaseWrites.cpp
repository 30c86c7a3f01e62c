#include "Library/TrackDatabase.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Library/TrackDatabaseSQL.h"

#include <QFile>
#include <sqlite3.h>
#include <unistd.h>

namespace vorn {

using namespace TrackDatabaseSQL;

namespace {

// While writes wait for a cause to pass, a retry gives up on a held lock quickly:
// the queue also serves the library's reads.
constexpr int retryBusyMilliseconds = 100;

// Causes that pass by themselves or by a hand on the machine: another program's
// lock, a full disk, a file or folder made read-only, a disk that went away.
// Anything else (a constraint, a statement SQLite rejects) will fail again the same
// way and is dropped after its log line.
bool passing(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

QString problemText(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return L("Database bezet door een ander programma; wijzigingen wachten");
    case SQLITE_FULL:
        return L("Schijf vol: database kan niet schrijven; wijzigingen wachten");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return L("Database alleen-lezen: wijzigingen wachten");
    default:
        return L("Database kan niet schrijven; wijzigingen wachten");
    }
}

void logError(const QString& text) {
    systemLog(text);
    AppLog::shared().log(AppLog::Kind::error, text);
}

} // namespace

bool TrackDatabase::isOpen() {
    bool open = false;
    queue.sync([&] { open = db != nullptr; });
    return open;
}

bool TrackDatabase::waitForWrites() {
    bool done = true;
    queue.sync([&] {
        // At quit (or in a test) a write that just missed the lock gets one full try.
        if (!pending.empty()) runWrites();
        done = pending.empty();
    });
    return done;
}

std::optional<QString> TrackDatabase::writeProblem() const {
    std::lock_guard lock(problemMutex);
    return problem;
}

void TrackDatabase::setWriteProblemHandler(std::function<void(const std::optional<QString>&)> handler) {
    std::lock_guard lock(problemMutex);
    problemHandler = std::move(handler);
}

qsizetype TrackDatabase::pendingWriteCount() const { return pendingCount.load(); }

void TrackDatabase::setProblem(const std::optional<QString>& newProblem) {
    std::function<void(const std::optional<QString>&)> handler;
    {
        std::lock_guard lock(problemMutex);
        if (problem == newProblem) return;
        problem = newProblem;
        handler = problemHandler;
    }
    if (handler) handler(newProblem);
}

void TrackDatabase::enqueue(const QString& what, const char* sql, QList<Bind> binds) {
    enqueue(Write{what, {Statement{QByteArray(sql), std::move(binds)}}});
}

void TrackDatabase::enqueue(Write write) {
    queue.async([this, write = std::move(write)]() mutable { writeOnQueue(std::move(write)); });
    queuedWrites.fetch_add(1);
}

void TrackDatabase::writeOnQueue(Write write) {
    if (!db) return; // without a connection writes do nothing
    if (pending.size() >= size_t(maximumPendingWrites)) {
        if (!refusalLogged) {
            refusalLogged = true;
            logError(QStringLiteral("FOUT: database schrijft niet en de wachtrij is vol (%1 wijzigingen); "
                                    "nieuwe wijzigingen gaan verloren, eerst: %2")
                         .arg(maximumPendingWrites)
                         .arg(write.what));
        }
        return;
    }
    pending.push_back(std::move(write));
    pendingCount = qsizetype(pending.size());
    // In a failure episode the write waits for the next retry instead of
    // spending another busy timeout of the queue.
    if (loggedCause == 0) runWrites();
}

int TrackDatabase::step(const Statement& statement, QString* message) {
    sqlite3_stmt* prepared = nullptr;
    int code = sqlite3_prepare_v2(db, statement.sql.constData(), -1, &prepared, nullptr);
    if (code != SQLITE_OK || !prepared) {
        *message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(prepared);
        return code == SQLITE_OK ? SQLITE_ERROR : sqlite3_extended_errcode(db);
    }
    bind(prepared, statement.binds);
    code = sqlite3_step(prepared);
    if (code == SQLITE_ROW || code == SQLITE_DONE) code = SQLITE_OK;
    else {
        code = sqlite3_extended_errcode(db);
        *message = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(prepared);
    return code;
}

// Runs the waiting writes in order. Several go into one transaction, each in a
// savepoint of its own, so a write that can never succeed is dropped alone while a
// passing cause keeps all of them, none half-written.
bool TrackDatabase::runWrites() {
    if (!db || pending.empty()) return true;
    size_t statementCount = 0;
    for (const Write& write : pending) statementCount += size_t(write.statements.size());
    const bool transaction = statementCount > 1;
    QString message;
    // Writes refused for good leave the queue whatever happens to the others: tried
    // again they would only be refused (and logged) again.
    std::vector<size_t> refused;
    const auto dropRefused = [&] {
        for (auto at = refused.rbegin(); at != refused.rend(); ++at)
            pending.erase(pending.begin() + qsizetype(*at));
        pendingCount = qsizetype(pending.size());
    };
    const auto fail = [&](int code, QString what) { // a copy: dropping refused writes moves the queue
        if (transaction && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        dropRefused();
        writeFailed(code, message, what);
        return false;
    };
    if (transaction) {
        const int code = step({QByteArrayLiteral("BEGIN IMMEDIATE;"), {}}, &message);
        if (code != SQLITE_OK) return fail(code, pending.front().what);
    }
    for (size_t index = 0; index < pending.size(); ++index) {
        const Write& write = pending[index];
        if (transaction) sqlite3_exec(db, "SAVEPOINT w;", nullptr, nullptr, nullptr);
        int failed = SQLITE_OK;
        for (const Statement& statement : write.statements)
            if ((failed = step(statement, &message)) != SQLITE_OK) break;
        if (failed != SQLITE_OK) {
            if (passing(failed)) return fail(failed, write.what);
            // Fails for good: logged, and only this write undone.
            logError(QStringLiteral("FOUT: database weigert %1: %2").arg(write.what, message));
            if (transaction) sqlite3_exec(db, "ROLLBACK TO w;", nullptr, nullptr, nullptr);
            refused.push_back(index);
            message.clear();
        }
        if (transaction) sqlite3_exec(db, "RELEASE w;", nullptr, nullptr, nullptr);
    }
    if (transaction) {
        const int code = step({QByteArrayLiteral("COMMIT;"), {}}, &message);
        if (code != SQLITE_OK) return fail(code, pending.front().what);
    }
    pending.clear();
    pendingCount = 0;
    writesWork();
    return true;
}

void TrackDatabase::writeFailed(int code, const QString& message, const QString& what) {
    // Logged once per cause and episode, not once per row.
    if ((code & 0xff) != (loggedCause & 0xff)) {
        logError(QStringLiteral("FOUT: database kan niet schrijven (%1) bij %2; %3 wijzigingen wachten")
                     .arg(message, what)
                     .arg(pending.size()));
        loggedCause = code;
    }
    pendingCount = qsizetype(pending.size());
    setProblem(problemText(code));
    sqlite3_busy_timeout(db, retryBusyMilliseconds);
    scheduleRetry();
}

void TrackDatabase::writesWork() {
    if (loggedCause == 0 && !refusalLogged) {
        if (readOnly) {
            readOnly = false;
            setProblem(std::nullopt);
        }
        return;
    }
    const QString text = QStringLiteral("Database schrijft weer; wachtende wijzigingen bewaard");
    systemLog(text);
    AppLog::shared().log(AppLog::Kind::info, text);
    loggedCause = 0;
    refusalLogged = false;
    readOnly = false;
    sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    setProblem(std::nullopt);
}

void TrackDatabase::scheduleRetry() {
    std::lock_guard lock(scheduleMutex);
    if (closing) return;
    retryWanted = true;
    if (retryThread.joinable()) {
        scheduleWake.notify_all();
        return;
    }
    retryThread = std::thread([this] {
        std::unique_lock lock(scheduleMutex);
        for (;;) {
            scheduleWake.wait(lock, [this] { return closing || retryWanted; });
            if (closing) return;
            if (scheduleWake.wait_for(lock, std::chrono::milliseconds(retryMilliseconds),
                                      [this] { return closing; }))
                return;
            retryWanted = false;
            lock.unlock();
            queue.async([this] { runWrites(); });
            lock.lock();
        }
    });
}

// A database whose companions are left read-only (a crash while the folder was
// read-only, a copy from a backup medium) opens and reads fine, and SQLite still
// calls it writable; only taking the write lock tells.
void TrackDatabase::probeWritable() {
    bool writable = true;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QByteArray file = QFile::encodeName(databasePath + suffix);
        if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0) writable = false;
    }
    if (sqlite3_db_readonly(db, "main") == 1) writable = false;
    if (writable) {
        // A lock held elsewhere only says the file is in use: not waited for here.
        sqlite3_busy_timeout(db, 0);
        const int code = sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        else if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_READONLY) writable = false;
        sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    }
    if (writable) return;
    readOnly = true;
    const QString text =
        QStringLiteral("Vorn: database alleen-lezen geopend; wijzigingen worden niet bewaard");
    systemLog(text);
    AppLog::shared().log(AppLog::Kind::warning, text);
    setProblem(problemText(SQLITE_READONLY));
}

} // namespace vorn
