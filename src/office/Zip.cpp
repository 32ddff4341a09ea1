/*
 * Builds and reads zip archives wholly in memory with libzip. makeZip opens an archive over an
 * empty buffer source, adds each entry as a deflated buffer, closes it and copies the buffer out.
 * readZip opens a read-only archive over the caller's bytes and copies out each non-folder entry
 * once its size passes the limits. The deleter structs let unique_ptr release libzip handles on
 * every early return.
 */
#include "office/Zip.h"

#include <zip.h>

#include <memory>

namespace kvelt::office {

namespace {
struct ArchiveCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct SourceFree {
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};
struct FileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
} // namespace

QByteArray makeZip(const std::vector<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> target(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!target)
        return {};
    // The archive writes into `target`; it must outlive zip_close.
    zip_source_keep(target.get());
    zip_t *archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, nullptr);
    if (!archive)
        return {};
    std::vector<QByteArray> names;
    names.reserve(entries.size());
    for (const ZipEntry &e : entries) {
        // Buffers are referenced, not copied: the entries outlive zip_close.
        zip_source_t *s = zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!s) {
            zip_discard(archive);
            return {};
        }
        names.push_back(e.name.toUtf8());
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
        const zip_int64_t index = zip_file_add(archive, names.back().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // On a failed add the source still belongs to the caller, so it is freed here.
            zip_source_free(s);
            zip_discard(archive);
            return {};
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // zip_close writes the whole archive into target; only after this does the buffer hold the
    // result.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The finished size comes from target's stat before the buffer is opened and copied out in one
    // read.
    if (zip_source_stat(target.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(target.get()) != 0)
        return {};
    QByteArray out;
    out.resize(qsizetype(st.size));
    const zip_int64_t got = zip_source_read(target.get(), out.data(), st.size);
    zip_source_close(target.get());
    if (got < 0 || zip_uint64_t(got) != st.size)
        return {};
    return out;
}

std::optional<std::vector<ZipEntry>> readZip(const QByteArray &archive, const ZipLimits &limits)
{
    if (archive.isEmpty())
        return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes in place (freep 0), so archive must stay unchanged while
    // z is open.
    zip_source_t *src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!src) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, ArchiveCloser> z(zip_open_from_source(src, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!z) {
        zip_source_free(src);
        return std::nullopt;
    }
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0 || count > limits.maxEntries)
        return std::nullopt;
    std::vector<ZipEntry> out;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return std::nullopt;
        const QString name = QString::fromUtf8(st.name);
        // Folder entries are skipped before the size checks, so they count against the entry limit
        // but against neither size limit.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // Sizes are checked before anything is allocated. With the default limits, five entries of
        // 250 MiB each pass the 256 MiB per-entry cap, but the fifth brings the total to 1250 MiB,
        // over 1024 MiB.
        if (st.size > zip_uint64_t(limits.maxEntrySize) || total + qint64(st.size) > limits.maxTotalSize)
            return std::nullopt;
        total += qint64(st.size);
        std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
        if (!f)
            return std::nullopt;
        QByteArray data;
        data.resize(qsizetype(st.size));
        zip_uint64_t done = 0;
        while (done < st.size) {
            const zip_int64_t n = zip_fread(f.get(), data.data() + done, st.size - done);
            // A result of zero or an error before st.size bytes have arrived means the entry is
            // shorter than stated or damaged.
            if (n <= 0)
                return std::nullopt;
            done += zip_uint64_t(n);
        }
        // The end of the entry: also where the checksum is verified.
        char extra;
        // One more read must give 0; data beyond st.size or a failed check gives a nonzero result.
        if (zip_fread(f.get(), &extra, 1) != 0)
            return std::nullopt;
        out.push_back({name, std::move(data)});
    }
    return out;
}

// Returns the first entry with exactly that name; the pointer stays valid while entries is
// unchanged.
const ZipEntry *findEntry(const std::vector<ZipEntry> &entries, const QString &name)
{
    for (const ZipEntry &e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

} // namespace kvelt::office
