/*
 * Reads and writes WAVE audio through libsndfile, which works by callbacks on a Stream: a buffered
 * Win32 file or a block of memory. WavReader checks the header itself before the library opens the
 * stream, and refuses the file when the two disagree. WavWriter picks container and subtype from
 * the format it is given. Samples pass as interleaved doubles, converted here for PCM and by the
 * library for float. A writer must be closed explicitly, since Close is where the last buffered
 * bytes go out and late errors show. The whole-file functions run these classes over a WavAudio in
 * blocks.
 */
#include "WavFile.h"

#include "Failure.h"
#include "Utf8Path.h"
#include "WholeFile.h"

#include <windows.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace host {

namespace {

// The RIFF size field has 32 bits, so a plain WAVE file cannot state more than this.
constexpr uint64_t RIFF_LIMIT = 0xFFFFFFFFull;
constexpr uint64_t HEADER_ROOM = 1024;  // the header and padding libsndfile writes before the data

// The bytes libsndfile reads and writes: a file through its handle, or memory.
class Stream {
public:
    virtual ~Stream() = default;
    virtual sf_count_t Length() = 0;
    virtual sf_count_t Seek(sf_count_t offset, int whence) = 0;
    virtual sf_count_t Read(void* bytes, sf_count_t count) = 0;
    virtual sf_count_t Write(const void* bytes, sf_count_t count) = 0;
    virtual sf_count_t Tell() = 0;
    // The Windows error of the last failed call, 0 when none failed.
    unsigned long failure = 0;
};

// A file through its handle, with a buffer each way: libsndfile reads and writes a few
// kilobytes at a time, and each call into the system costs under Wine.
class FileStream : public Stream {
public:
    explicit FileStream(HANDLE file) : file(file) {}
    ~FileStream() override
    {
        // Buffered writes are dropped here, not flushed; whoever wants them in the file calls
        // Close first.
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    bool Close()
    {
        // The handle is closed even when the flush fails, and the invalid value then keeps the
        // destructor from closing it twice.
        const bool flushed = Flush();
        const bool closed = CloseHandle(file) != 0;
        file = INVALID_HANDLE_VALUE;
        return flushed && closed;
    }
    sf_count_t Length() override
    {
        LARGE_INTEGER size = {};
        // The system knows nothing of bytes still in the write buffer, so they go out first.
        if (!Flush())
            return -1;
        return GetFileSizeEx(file, &size) ? size.QuadPart : Failed(-1);
    }
    // Moves only the position held here; the file pointer is set when a buffer is filled or
    // flushed. A target past the end is accepted, one before the start refused.
    sf_count_t Seek(sf_count_t offset, int whence) override
    {
        sf_count_t base = whence == SEEK_SET ? 0 : position;
        if (whence == SEEK_END && (base = Length()) < 0)
            return -1;
        if (base + offset < 0)
            return -1;
        position = base + offset;
        return position;
    }
    sf_count_t Read(void* bytes, sf_count_t count) override
    {
        // Pending writes may overlap the range asked for, so they reach the file first. Flush also
        // fails after an earlier failure, so a failed stream yields no more bytes.
        if (!Flush())
            return 0;
        char* to = static_cast<char*>(bytes);
        sf_count_t total = 0;
        while (total < count) {
            // The buffer covers readAt up to, not including, held. With readAt 0 and 1048576 bytes
            // held, a read of 4096 at 1046528 copies 2048 bytes, refills from 1048576 and copies
            // the other 2048.
            const sf_count_t held = readAt + static_cast<sf_count_t>(readBuffer.size());
            if (position >= readAt && position < held) {
                const sf_count_t n = std::min(count - total, held - position);
                std::memcpy(to + total, readBuffer.data() + (position - readAt), static_cast<size_t>(n));
                total += n;
                position += n;
                continue;
            }
            if (!Fill())
                break;
        }
        return total;
    }
    sf_count_t Write(const void* bytes, sf_count_t count) override
    {
        // A failed flush has lost its bytes, so nothing more is taken after it.
        if (failure)
            return 0;
        // The bytes read ahead may be the ones about to be overwritten.
        readBuffer.clear();
        // The buffer holds one contiguous run. After a seek away, as when the library goes back to
        // the header, the old run is flushed and a new one starts at the position.
        if (!writeBuffer.empty() && position != writeAt + static_cast<sf_count_t>(writeBuffer.size()) && !Flush())
            return 0;
        if (writeBuffer.empty())
            writeAt = position;
        const char* from = static_cast<const char*>(bytes);
        writeBuffer.insert(writeBuffer.end(), from, from + count);
        position += count;
        if (writeBuffer.size() >= BUFFER_BYTES && !Flush())
            return 0;
        return count;
    }
    sf_count_t Tell() override { return position; }

private:
    static constexpr size_t BUFFER_BYTES = 1 << 20;

    bool MoveTo(sf_count_t at)
    {
        LARGE_INTEGER to = {};
        to.QuadPart = at;
        return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0 || Failed(false);
    }
    // The buffer of reads from the position on; false at the end or on a failure.
    bool Fill()
    {
        // Sized up for ReadFile, then cut to what it gave: Read relies on the buffer's size being
        // the count of valid bytes.
        readBuffer.resize(BUFFER_BYTES);
        DWORD done = 0;
        if (!MoveTo(position) || !ReadFile(file, readBuffer.data(), BUFFER_BYTES, &done, nullptr)) {
            readBuffer.clear();
            return Failed(false);
        }
        readBuffer.resize(done);
        readAt = position;
        return done > 0;
    }
    // Writes the pending run at writeAt and empties the buffer, on failure too. With nothing
    // pending it still returns false after an earlier failure.
    bool Flush()
    {
        if (writeBuffer.empty())
            return failure == 0;
        bool ok = MoveTo(writeAt);
        for (size_t at = 0; ok && at < writeBuffer.size();) {
            // WriteFile counts in 32 bits, so a run goes out in parts of at most 16 MiB. It may
            // take less than asked, and the loop goes on from there.
            const DWORD part = static_cast<DWORD>(std::min<size_t>(writeBuffer.size() - at, 1 << 24));
            DWORD done = 0;
            if (!WriteFile(file, writeBuffer.data() + at, part, &done, nullptr)) {
                ok = Failed(false);
            } else if (done == 0) {  // a disk file that takes nothing more is full
                SetLastError(ERROR_DISK_FULL);
                ok = Failed(false);
            }
            at += done;
        }
        writeBuffer.clear();
        return ok;
    }
    // Records the Windows error and passes `result` through, so a failure is reported in one
    // expression. It must run right after the failing call, before another one changes the error.
    template <class T>
    T Failed(T result)
    {
        failure = GetLastError();
        if (failure == 0)
            failure = ERROR_WRITE_FAULT;
        return result;
    }

    HANDLE file;
    sf_count_t position = 0;  // where the next read or write goes, buffers included
    std::vector<char> writeBuffer;  // to be written at writeAt
    sf_count_t writeAt = 0;
    std::vector<char> readBuffer;  // the file's bytes from readAt
    sf_count_t readAt = 0;
};

// Works on bytes or a vector that it does not own and that must outlive it. Each constructor sets
// one of `in` and `out`; without `out` writes are refused.
class MemoryStream : public Stream {
public:
    MemoryStream(const uint8_t* bytes, size_t size) : in(bytes), size(size) {}
    explicit MemoryStream(std::vector<uint8_t>* out) : out(out), size(out->size()) {}
    sf_count_t Length() override { return static_cast<sf_count_t>(size); }
    sf_count_t Seek(sf_count_t offset, int whence) override
    {
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<sf_count_t>(at)
                                                                            : static_cast<sf_count_t>(size);
        if (base + offset < 0)
            return -1;
        // May lie past the end: Read then gives 0 bytes and Write fills the gap with zeros.
        at = static_cast<size_t>(base + offset);
        return static_cast<sf_count_t>(at);
    }
    sf_count_t Read(void* bytes, sf_count_t count) override
    {
        const uint8_t* data = in ? in : out->data();
        const size_t n = at >= size ? 0 : std::min<size_t>(static_cast<size_t>(count), size - at);
        std::memcpy(bytes, data + at, n);
        at += n;
        return static_cast<sf_count_t>(n);
    }
    sf_count_t Write(const void* bytes, sf_count_t count) override
    {
        if (!out)
            return 0;
        const size_t n = static_cast<size_t>(count);
        if (out->size() < at + n)
            out->resize(at + n);
        std::memcpy(out->data() + at, bytes, n);
        at += n;
        size = std::max(size, at);
        return count;
    }
    sf_count_t Tell() override { return static_cast<sf_count_t>(at); }

private:
    const uint8_t* in = nullptr;
    std::vector<uint8_t>* out = nullptr;
    size_t size = 0;
    size_t at = 0;
};

Stream& Of(void* user)
{
    // `user` must have been made from a Stream pointer, not from a pointer to a derived class, for
    // this cast back to be valid.
    return *static_cast<Stream*>(user);
}

SF_VIRTUAL_IO VirtualIo()
{
    SF_VIRTUAL_IO io = {};
    io.get_filelen = [](void* user) { return Of(user).Length(); };
    io.seek = [](sf_count_t offset, int whence, void* user) { return Of(user).Seek(offset, whence); };
    io.read = [](void* bytes, sf_count_t count, void* user) { return Of(user).Read(bytes, count); };
    io.write = [](const void* bytes, sf_count_t count, void* user) { return Of(user).Write(bytes, count); };
    io.tell = [](void* user) { return Of(user).Tell(); };
    return io;
}

bool IsPcm(SampleFormat format)
{
    return format == SampleFormat::Pcm16 || format == SampleFormat::Pcm24;
}

// libsndfile hands 24-bit PCM over as 32-bit integers, the format's steps in the top bits.
constexpr double INT_SCALE = 2147483648.0;

int PcmShift(SampleFormat format)
{
    return 32 - BitsPerSample(format);
}

// Full-scale PCM: rounded to the nearest step and clipped; a NaN gives 0. A sample whose
// nearest step lies outside the format's range counts in *clipped.
int32_t ToPcm(double sample, double scale, size_t* clipped)
{
    if (!(sample == sample))
        return 0;
    const double scaled = sample * scale;
    // For 16 bits, 32767.4 rounds to 32767 and does not count, while 32767.5 would round to 32768
    // and does; at the lower end the count starts at -32768.5.
    if (scaled >= scale - 0.5 || scaled <= -scale - 0.5)
        ++*clipped;
    // Limited before the cast, which is undefined for a value outside int32_t's range. Infinities
    // end at the limits too.
    const double value = std::min(std::max(scaled, -scale), scale - 1.0);
    // To the nearest step, halves away from zero (as lround, without its library call).
    const int32_t toward = static_cast<int32_t>(value);
    // The cast cuts toward zero: 2.7 gives 2 and a rest of 0.7, so 3; -2.5 gives -2 and a rest of
    // -0.5, so -3.
    const double rest = value - toward;  // exact
    return rest >= 0.5 ? toward + 1 : rest <= -0.5 ? toward - 1 : toward;
}

int SubtypeOf(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Pcm16: return SF_FORMAT_PCM_16;
    case SampleFormat::Pcm24: return SF_FORMAT_PCM_24;
    case SampleFormat::Float32: return SF_FORMAT_FLOAT;
    case SampleFormat::Float64: return SF_FORMAT_DOUBLE;
    }
    return 0;
}

// The speaker positions of a WAVE_FORMAT_EXTENSIBLE mask, one a channel, as libsndfile names
// them; empty when the mask does not name one position for each channel.
std::vector<int> ChannelMap(uint32_t mask, int channels)
{
    static const int POSITIONS[] = {
        SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE,
        SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT, SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,
        SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER, SF_CHANNEL_MAP_REAR_CENTER, SF_CHANNEL_MAP_SIDE_LEFT,
        SF_CHANNEL_MAP_SIDE_RIGHT, SF_CHANNEL_MAP_TOP_CENTER, SF_CHANNEL_MAP_TOP_FRONT_LEFT,
        SF_CHANNEL_MAP_TOP_FRONT_CENTER, SF_CHANNEL_MAP_TOP_FRONT_RIGHT, SF_CHANNEL_MAP_TOP_REAR_LEFT,
        SF_CHANNEL_MAP_TOP_REAR_CENTER, SF_CHANNEL_MAP_TOP_REAR_RIGHT};
    std::vector<int> map;
    for (size_t bit = 0; bit < sizeof POSITIONS / sizeof POSITIONS[0]; ++bit)
        if (mask & (1u << bit))
            map.push_back(POSITIONS[bit]);
    // Mask 0x3 with 2 channels gives left and right. Mask 0x4 with 2 channels names one position
    // for two, and a bit above 17 has no entry in the table; both give an empty map.
    if (mask >> (sizeof POSITIONS / sizeof POSITIONS[0]) || static_cast<int>(map.size()) != channels)
        map.clear();
    return map;
}

std::string LibraryError(SNDFILE* file)
{
    // With null this is the library's text for the last failed open. The trailing stop is cut so
    // that the text fits inside a longer message.
    std::string text = sf_strerror(file);
    while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A file as libsndfile has it open, over its stream.
struct LibraryFile {
    std::unique_ptr<Stream> stream;
    SF_VIRTUAL_IO io = VirtualIo();
    SNDFILE* file = nullptr;
    // Runs before the members are destroyed, as it must: sf_close still calls into the stream, and
    // for a file being written it updates the header there.
    ~LibraryFile()
    {
        if (file)
            sf_close(file);
    }
};

}  // namespace

// ---- Reading. ----

struct WavReader::Source : LibraryFile {};

WavReader::WavReader() = default;
WavReader::~WavReader() = default;

bool WavReader::Open(const std::string& path, std::string* error)
{
    Close();
    name = path;
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(error, "cannot open " + path + ": " + SystemErrorText(GetLastError()));
    source.reset(new Source);
    source->stream.reset(new FileStream(file));
    return OpenChecked(error);
}

// The bytes are not copied and must stay in place until the reader is closed. The empty name
// leaves the path out of the messages from opening.
bool WavReader::OpenBytes(const uint8_t* bytes, size_t size, std::string* error)
{
    Close();
    name.clear();
    source.reset(new Source);
    source->stream.reset(new MemoryStream(bytes, size));
    return OpenChecked(error);
}

// Shared end of both ways to open: the header is checked on the bare stream, then libsndfile opens
// the same stream and must see the same format. A failure leaves the reader closed.
bool WavReader::OpenChecked(std::string* error)
{
    const std::string lead = name.empty() ? std::string() : name + ": ";
    Stream& stream = *source->stream;
    const sf_count_t size = stream.Length();
    if (size < 0) {
        Close();
        return Fail(error, lead + "cannot read its size: " + SystemErrorText(stream.failure));
    }
    const ByteReader read = [&](uint64_t offset, void* bytes, size_t count) {
        return stream.Seek(static_cast<sf_count_t>(offset), SEEK_SET) == static_cast<sf_count_t>(offset) &&
               stream.Read(bytes, static_cast<sf_count_t>(count)) == static_cast<sf_count_t>(count);
    };
    AudioFormat checked;
    std::string why;
    if (!CheckWaveHeader(read, static_cast<uint64_t>(size), &checked, &why)) {
        Close();
        return Fail(error, lead + why);
    }
    // The check has moved the position, and the library is to start at the beginning.
    stream.Seek(0, SEEK_SET);
    SF_INFO info = {};
    source->file = sf_open_virtual(&source->io, SFM_READ, &info, &stream);
    if (!source->file) {
        why = LibraryError(nullptr);
        Close();
        return Fail(error, lead + why);
    }
    // libsndfile reads the file as the check did, or the file is refused.
    if (info.channels != checked.channels || info.samplerate != checked.sampleRate ||
        static_cast<uint64_t>(info.frames) != checked.frames || (info.format & SF_FORMAT_SUBMASK) != SubtypeOf(checked.format)) {
        Close();
        return Fail(error, lead + "libsndfile reads its header otherwise (" + std::to_string(info.channels) +
                               " channels, " + std::to_string(info.samplerate) + " Hz, " +
                               std::to_string(info.frames) + " frames)");
    }
    format = checked;
    return true;
}

// Fills `samples` with interleaved doubles, so it needs room for frames times channels. The end of
// the audio is a success with *got 0.
bool WavReader::Read(double* samples, size_t frames, size_t* got, std::string* error)
{
    *got = 0;
    if (!source || !source->file)
        return Fail(error, "no file is open");
    const size_t count = frames * static_cast<size_t>(format.channels);
    sf_count_t read = 0;
    if (IsPcm(format.format)) {
        if (pcm.size() < count)
            pcm.resize(count);
        // The two widths have their own scales: 16384 in 16 bits becomes 0.5, and the 24-bit step
        // 4194304 arrives as 1073741824, also 0.5.
        const bool shorts = format.format == SampleFormat::Pcm16;
        int16_t* steps = reinterpret_cast<int16_t*>(pcm.data());
        read = shorts ? sf_readf_short(source->file, steps, static_cast<sf_count_t>(frames))
                      : sf_readf_int(source->file, pcm.data(), static_cast<sf_count_t>(frames));
        // A negative count is an error, handled below; here it must not turn into a huge unsigned
        // number.
        const size_t n = static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(format.channels);
        if (shorts)
            for (size_t i = 0; i < n; ++i)
                samples[i] = steps[i] / 32768.0;
        else
            for (size_t i = 0; i < n; ++i)
                samples[i] = pcm[i] / INT_SCALE;
    } else {
        read = sf_readf_double(source->file, samples, static_cast<sf_count_t>(frames));
    }
    if (read < 0 || (read == 0 && frames > 0 && sf_error(source->file) != SF_ERR_NO_ERROR)) {
        // The stream can tell the library only that a count was short, so its own Windows error,
        // when there is one, says more than the library's text.
        const unsigned long code = source->stream->failure;
        return Fail(error, "cannot read " + name + ": " + (code ? SystemErrorText(code) : LibraryError(source->file)));
    }
    *got = static_cast<size_t>(read);
    return true;
}

void WavReader::Close()
{
    source.reset();
}

// ---- Writing. ----

struct WavWriter::Sink : LibraryFile {};

bool NeedsRf64(const AudioFormat& format)
{
    const uint64_t frameBytes = static_cast<uint64_t>(format.channels) * (BitsPerSample(format.format) / 8);
    // Divided rather than multiplied, so a huge frame count cannot overflow. 16-bit stereo has 4
    // bytes a frame, so up to 1073741567 frames stay plain WAVE. The max keeps zero channels from
    // dividing by zero.
    return format.frames > (RIFF_LIMIT - HEADER_ROOM) / std::max<uint64_t>(frameBytes, 1);
}

WavWriter::WavWriter() = default;
WavWriter::~WavWriter() = default;

// `path` is the file opened, `shownName` the one messages use: WriteWavFile writes a temporary
// file but reports the final name.
bool WavWriter::Open(const std::string& path, const std::string& shownName, const AudioFormat& audio,
                     std::string* error)
{
    sink.reset();
    name = shownName;
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(error, "cannot write " + name + ": " + WriteErrorText(GetLastError()));
    sink.reset(new Sink);
    sink->stream.reset(new FileStream(file));
    return OpenSink(audio, error);
}

bool WavWriter::OpenBytes(std::vector<uint8_t>* bytes, const AudioFormat& audio, std::string* error)
{
    sink.reset();
    name = "the audio";
    bytes->clear();
    sink.reset(new Sink);
    sink->stream.reset(new MemoryStream(bytes));
    return OpenSink(audio, error);
}

// Checks the format before the library touches the stream. After a failure there is no open
// library file, so a later Write is refused.
bool WavWriter::OpenSink(const AudioFormat& audio, std::string* error)
{
    format = audio;
    clipped = 0;
    if (audio.channels < 1)
        return Fail(error, "no channels to write");
    if (audio.sampleRate < 1)
        return Fail(error, "unusable sample rate " + std::to_string(audio.sampleRate));
    // The WAVE header keeps the channel count and the bytes a frame in 16-bit fields. 8191
    // channels of 64-bit float make 65528 bytes and pass; 8192 make 65536 and are refused.
    const uint64_t frameBytes = static_cast<uint64_t>(audio.channels) * (BitsPerSample(audio.format) / 8);
    if (audio.channels > 0xFFFF || frameBytes > 0xFFFF)
        return Fail(error, std::to_string(audio.channels) + " channels of " +
                               std::to_string(BitsPerSample(audio.format)) + " bits make frames too wide for a WAVE file");
    // Decided from the announced frame count before the first write, so audio.frames must cover
    // what will be written.
    format.rf64 = NeedsRf64(audio);
    SF_INFO info = {};
    info.samplerate = audio.sampleRate;
    info.channels = audio.channels;
    info.format = (format.rf64 ? SF_FORMAT_RF64 : audio.extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) |
                  SubtypeOf(audio.format);
    sink->file = sf_open_virtual(&sink->io, SFM_WRITE, &info, sink->stream.get());
    if (!sink->file) {
        const unsigned long code = sink->stream->failure;
        const std::string why = code ? WriteErrorText(code) : LibraryError(nullptr);
        sink.reset();
        return Fail(error, "cannot write " + name + ": " + why);
    }
    // libsndfile adds this chunk to float files by default; it must be switched off before the
    // first samples are written.
    sf_command(sink->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if (audio.extensible) {
        std::vector<int> map = ChannelMap(audio.channelMask, audio.channels);
        if (!map.empty())
            sf_command(sink->file, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int)));
    }
    return true;
}

// Takes interleaved doubles. For PCM, samples out of range are clipped and counted rather than
// refused, and the count runs on until the next open.
bool WavWriter::Write(const double* samples, size_t frames, std::string* error)
{
    if (!sink || !sink->file)
        return Fail(error, "no file is open");
    const size_t count = frames * static_cast<size_t>(format.channels);
    sf_count_t written = 0;
    if (IsPcm(format.format)) {
        if (pcm.size() < count)
            pcm.resize(count);
        if (format.format == SampleFormat::Pcm16) {
            int16_t* steps = reinterpret_cast<int16_t*>(pcm.data());
            for (size_t i = 0; i < count; ++i)
                steps[i] = static_cast<int16_t>(ToPcm(samples[i], 32768.0, &clipped));
            written = sf_writef_short(sink->file, steps, static_cast<sf_count_t>(frames));
        } else {
            const int shift = PcmShift(format.format);
            // Shifted as unsigned, because shifting a negative signed value left was undefined
            // before C++20. -0.5 gives step -4194304 and, shifted by 8, -1073741824.
            for (size_t i = 0; i < count; ++i)
                pcm[i] = static_cast<int32_t>(static_cast<uint32_t>(ToPcm(samples[i], 8388608.0, &clipped)) << shift);
            written = sf_writef_int(sink->file, pcm.data(), static_cast<sf_count_t>(frames));
        }
    } else {
        written = sf_writef_double(sink->file, samples, static_cast<sf_count_t>(frames));
    }
    if (written != static_cast<sf_count_t>(frames)) {
        const unsigned long code = sink->stream->failure;
        return Fail(error, "cannot write " + name + ": " + (code ? WriteErrorText(code) : LibraryError(sink->file)));
    }
    return true;
}

bool WavWriter::Close(std::string* error)
{
    if (!sink)
        return Fail(error, "no file is open");
    Stream& stream = *sink->stream;
    // sf_close writes the final header through the stream, so it comes before the file's own flush
    // and close. A sink without a library file counts as a failure.
    const int closed = sink->file ? sf_close(sink->file) : SF_ERR_UNRECOGNISED_FORMAT;
    sink->file = nullptr;
    bool ok = closed == 0 && stream.failure == 0;
    if (auto* file = dynamic_cast<FileStream*>(&stream)) {
        if (ok && !file->Close())
            stream.failure = GetLastError();
        ok = ok && stream.failure == 0;
    }
    const unsigned long code = stream.failure;
    sink.reset();
    if (!ok)
        return Fail(error, "cannot write " + name + ": " + (code ? WriteErrorText(code) : std::string("libsndfile failed")));
    return true;
}

// ---- Whole files in memory. ----

AudioFormat FormatOf(const WavAudio& audio)
{
    AudioFormat format;
    format.format = audio.format;
    format.extensible = audio.extensible;
    format.channelMask = audio.channelMask;
    format.channels = static_cast<int>(std::min<size_t>(audio.channels.size(), 0x7FFFFFFF));
    format.sampleRate = audio.sampleRate;
    format.frames = audio.Frames();
    return format;
}

namespace {

// Gathers the audio into one vector per channel. *audio is assigned at the very end, so a failure
// leaves it as it was.
bool ReadAll(WavReader& reader, WavAudio* audio, std::string* error)
{
    const AudioFormat& format = reader.Format();
    WavAudio result;
    result.format = format.format;
    result.extensible = format.extensible;
    result.channelMask = format.channelMask;
    result.sampleRate = format.sampleRate;
    const size_t channels = static_cast<size_t>(format.channels);
    // The full size is allocated at once from the header's frame count, so audio too large for
    // memory fails here, before decoding.
    try {
        result.channels.assign(channels, std::vector<double>(static_cast<size_t>(format.frames)));
    } catch (const std::bad_alloc&) {
        return Fail(error, std::to_string(format.frames) + " frames of " + std::to_string(channels) +
                               " channels do not fit in memory");
    }
    const size_t block = 4096;
    std::vector<double> samples(block * channels);
    // 10000 frames come as 4096, 4096 and 1808. OpenChecked has matched the library's frame count
    // to format.frames, so the reads do not run past the arrays.
    for (size_t at = 0; at < format.frames;) {
        size_t got = 0;
        if (!reader.Read(samples.data(), block, &got, error))
            return false;
        // Without this, audio that stops short of its frame count would keep the loop going
        // forever.
        if (got == 0)
            return Fail(error, "the audio ends early");
        for (size_t frame = 0; frame < got; ++frame)
            for (size_t c = 0; c < channels; ++c)
                result.channels[c][at + frame] = samples[frame * channels + c];
        at += got;
    }
    *audio = std::move(result);
    return true;
}

// Expects equal channel lengths, which Writable has checked, and closes the writer itself.
// *clipped is set on success alone, and `clipped` may be null.
bool WriteAll(WavWriter& writer, const WavAudio& audio, std::string* error, size_t* clipped)
{
    const size_t channels = audio.channels.size();
    const size_t frames = audio.Frames();
    const size_t block = 4096;
    std::vector<double> samples(block * channels);
    for (size_t at = 0; at < frames; at += block) {
        const size_t n = std::min(block, frames - at);
        for (size_t frame = 0; frame < n; ++frame)
            for (size_t c = 0; c < channels; ++c)
                samples[frame * channels + c] = audio.channels[c][at + frame];
        if (!writer.Write(samples.data(), n, error))
            return false;
    }
    const size_t clips = writer.Clipped();
    if (!writer.Close(error))
        return false;
    if (clipped)
        *clipped = clips;
    return true;
}

// Checked before a writer is opened, because WriteAll indexes each channel up to the common
// length.
bool Writable(const WavAudio& audio, std::string* error)
{
    if (audio.channels.empty())
        return Fail(error, "no channels to write");
    for (const auto& channel : audio.channels)
        if (channel.size() != audio.Frames())
            return Fail(error, "channels of unequal lengths");
    return true;
}

}  // namespace

bool DecodeWav(const uint8_t* bytes, size_t size, WavAudio* audio, std::string* error)
{
    WavReader reader;
    return reader.OpenBytes(bytes, size, error) && ReadAll(reader, audio, error);
}

bool EncodeWav(const WavAudio& audio, std::vector<uint8_t>* bytes, std::string* error, size_t* clipped)
{
    if (!Writable(audio, error))
        return false;
    // Declared before the writer so that it is destroyed after it: on a failure the writer's
    // destructor may still write into it through sf_close. *bytes changes on success alone.
    std::vector<uint8_t> out;
    WavWriter writer;
    if (!writer.OpenBytes(&out, FormatOf(audio), error) || !WriteAll(writer, audio, error, clipped))
        return false;
    *bytes = std::move(out);
    return true;
}

bool ReadWavFile(const std::string& path, WavAudio* audio, std::string* error)
{
    WavReader reader;
    return reader.Open(path, error) && ReadAll(reader, audio, error);
}

bool WriteWavFile(const std::string& path, const WavAudio& audio, std::string* error, size_t* clipped)
{
    if (!Writable(audio, error))
        return false;
    return WriteFileReplacing(path, [&](const std::string& temporary, std::string* why) {
        // Local to the callback, so the temporary file's handle is closed by the time it returns,
        // on failure too.
        WavWriter writer;
        return writer.Open(temporary, path, FormatOf(audio), why) && WriteAll(writer, audio, why, clipped);
    }, error);
}

}  // namespace host
