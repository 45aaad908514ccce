// A lesson score sheet's new rows: PostgreSQL's own CSV reading (COPY ... FORMAT csv, its header
// matched by name) into a table of the transaction, checked, then added to lesson_row.
#include <algorithm>
#include <string>

#include "file_import.h"

namespace {

// The sheet's header, in order.
const char* const kColumns =
    "\"step\", \"manoeuvre\", \"parameter\", \"tolerance\", \"seconds outside\", "
    "\"largest deviation\", \"at\", \"longest excursion\", \"result\"";

}  // namespace

// A new sheet makes its lesson, whose id is the file's id, and starts with a header line. Later
// parts of the sheet have neither, and their rows are numbered on from those already stored.
bool loadLesson(ImportJob& job) {
    Database& db = job.db;
    const bool fresh = job.text.fresh;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string name = job.file.relative.substr(job.file.relative.rfind('/') + 1);
    long long rowsBefore = 0;
    if (fresh) {
        std::string lesson, time;
        lessonSheetName(name, lesson, time);
        db.run(
            "INSERT INTO lesson (lesson_id, pilot_id, lesson, started_at) "
            "VALUES ($1, $2, $3, $4::timestamptz)",
            {job.fileId, job.pilotId, lesson, time});
        if (!db.ok()) return job.failInDatabase(0);
    } else {
        // The highest number in use, or 0 when the lesson has no rows yet.
        const Result r =
            db.run("SELECT coalesce(max(row_number), 0) FROM lesson_row WHERE lesson_id = $1",
                   {job.fileId});
        if (!db.ok()) return job.failInDatabase(0);
        rowsBefore = r.number(0, 0);
    }
    // n numbers the rows in the order COPY reads them. All columns are text, so odd values get in
    // and are judged below. ON COMMIT DROP frees the name for the next sheet on the same
    // connection.
    if (!db.exec(std::string("CREATE TEMP TABLE lesson_in (n bigserial, \"step\" text, "
                             "\"manoeuvre\" text, \"parameter\" text, \"tolerance\" text, "
                             "\"seconds outside\" text, \"largest deviation\" text, \"at\" text, "
                             "\"longest excursion\" text, \"result\" text) ON COMMIT DROP")))
        return job.failInDatabase(0);
    const int before = job.text.linesBefore;
    // n is not in the column list, so it fills itself. HEADER MATCH fails the COPY when a column
    // name or the order differs; it is asked for only where the text begins with the header.
    if (!db.beginCopy(std::string("COPY lesson_in (") + kColumns + ") FROM STDIN WITH (FORMAT csv" +
                      (fresh ? ", HEADER MATCH)" : ")")) ||
        !db.put(job.text.text) || !db.endCopy()) {
        // A quoted field left open runs to the end: PostgreSQL counts the line after the last.
        const int lines =
            static_cast<int>(std::count(job.text.text.begin(), job.text.text.end(), '\n'));
        return job.fail(db.error(),
                        db.copyLine() > 0 ? before + std::min(db.copyLine(), lines) : 0);
    }
    const int header = fresh ? 1 : 0;
    const Result bad = db.run(
        "SELECT n, coalesce(result, '') FROM lesson_in "
        "WHERE result IS NULL OR result NOT IN ('pass', 'fail', 'ungraded') ORDER BY n LIMIT 1");
    if (!db.ok()) return job.failInDatabase(0);
    if (bad.rows() == 1)
        return job.fail("result \"" + bad.text(0, 1) + "\" is not pass, fail or ungraded",
                        before + header + static_cast<int>(bad.number(0, 0)));
    // After 12 stored rows the first new one gets 12 + 1 = 13. COPY's CSV reads an unquoted empty
    // field as NULL, so coalesce turns those back into empty text.
    const Result added = db.run(
        "INSERT INTO lesson_row (lesson_id, row_number, step, manoeuvre, parameter, tolerance, "
        "seconds_outside, largest_deviation, at, longest_excursion, result) "
        "SELECT $1, $2 + n, coalesce(\"step\", ''), coalesce(\"manoeuvre\", ''), "
        "coalesce(\"parameter\", ''), coalesce(\"tolerance\", ''), "
        "coalesce(\"seconds outside\", ''), coalesce(\"largest deviation\", ''), "
        "coalesce(\"at\", ''), coalesce(\"longest excursion\", ''), \"result\" "
        "FROM lesson_in ORDER BY n",
        {job.fileId, rowsBefore});
    if (!db.ok()) return job.failInDatabase(0);
    job.rows += added.affected();
    return true;
}
