#include "engine/graphics/JPEGDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h first: its configuration decides which messages jerror.h declares.
#include <jpeglib.h>
#include <jerror.h>

namespace zq::misc::imagelib {

namespace {

const char kKind[] = "JPEG";

} // namespace

// The library's structures and the unwind point; they live apart from the header so that it need
// not include jpeglib.h.
struct CJPEGDecoder::State
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    jpeg_source_mgr source;
    std::jmp_buf jump;
    CJPEGDecoder* owner = nullptr;
    // The library's own routine, which decides which messages reach OutputMessage.
    void (*emitMessage)(j_common_ptr, int) = nullptr;
    bool created = false;
    bool startOfFile = true;
    JOCTET end[2];
    char message[JMSG_LENGTH_MAX + 32];
};

struct CJPEGDecoder::Callbacks
{
    static State& Of(j_common_ptr info) { return *static_cast<State*>(info->client_data); }
    static State& Of(j_decompress_ptr info) { return *static_cast<State*>(info->client_data); }

    static void ErrorExit(j_common_ptr info)
    {
        State& state = Of(info);
        (*info->err->format_message)(info, state.message);
        std::longjmp(state.jump, 1);
    }

    // The warnings that say the data is cut short or corrupt: the library goes on with pixels of its
    // own. The others (an unknown JFIF revision or Adobe transform) leave the picture whole.
    static bool IsDamage(int code)
    {
        switch (code) {
#if JPEG_LIB_VERSION >= 70 || defined(C_ARITH_CODING_SUPPORTED) || defined(D_ARITH_CODING_SUPPORTED)
        case JWRN_ARITH_BAD_CODE:
#endif
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            return true;
        default:
            return false;
        }
    }

    // Every warning comes here, also those the library does not pass on to OutputMessage.
    static void EmitMessage(j_common_ptr info, int level)
    {
        State& state = Of(info);
        if (level < 0 && IsDamage(info->err->msg_code) && state.owner->GetDamage().empty()) {
            char text[JMSG_LENGTH_MAX];
            (*info->err->format_message)(info, text);
            state.owner->NoteDamage(text);
        }
        state.emitMessage(info, level);
    }

    // Warnings only; errors go through ErrorExit. The library's emit routine passes on the first
    // warning of a picture, so a damaged file gives one line, not one per row.
    static void OutputMessage(j_common_ptr info)
    {
        char text[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, text);
        Of(info).owner->LogWarning(kKind, text);
    }

    static void InitSource(j_decompress_ptr info)
    {
        Of(info).startOfFile = true;
    }

    // The library reads the rest of the file where it lies, without a copy.
    static boolean FillInputBuffer(j_decompress_ptr info)
    {
        State& state = Of(info);
        CJPEGDecoder& owner = *state.owner;
        if (owner.m_Position < owner.m_Size) {
            info->src->next_input_byte = owner.m_Data + owner.m_Position;
            info->src->bytes_in_buffer = owner.m_Size - owner.m_Position;
            owner.m_Position = owner.m_Size;
        } else {
            if (state.startOfFile)
                ERREXIT(info, JERR_INPUT_EMPTY);
            // A file cut short: the missing tail is the end of the picture.
            WARNMS(info, JWRN_JPEG_EOF);
            state.end[0] = 0xFF;
            state.end[1] = JPEG_EOI;
            info->src->next_input_byte = state.end;
            info->src->bytes_in_buffer = 2;
        }
        state.startOfFile = false;
        return TRUE;
    }

    static void SkipInputData(j_decompress_ptr info, long count)
    {
        if (count <= 0)
            return;
        jpeg_source_mgr* source = info->src;
        while (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
            count -= static_cast<long>(source->bytes_in_buffer);
            FillInputBuffer(info);
        }
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<std::size_t>(count);
    }

    static void TermSource(j_decompress_ptr)
    {
    }
};

CJPEGDecoder::CJPEGDecoder() = default;
CJPEGDecoder::~CJPEGDecoder() = default;

bool CJPEGDecoder::ReadHeader(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height)
{
    return Run(data, size, &width, &height, nullptr);
}

bool CJPEGDecoder::Decode(const uint8_t* data, uint32_t size, ImageBuffer& image)
{
    return Run(data, size, nullptr, nullptr, &image);
}

bool CJPEGDecoder::Run(const uint8_t* data, uint32_t size, uint32_t* width, uint32_t* height,
                       ImageBuffer* image)
{
    SetSource(data, size);
    if (!m_State)
        m_State.reset(new State);
    State& state = *m_State;
    state.owner = this;
    state.created = false;
    state.message[0] = '\0';
    state.info.err = jpeg_std_error(&state.error);
    state.error.error_exit = Callbacks::ErrorExit;
    state.error.output_message = Callbacks::OutputMessage;
    state.emitMessage = state.error.emit_message;
    state.error.emit_message = Callbacks::EmitMessage;
    state.info.client_data = &state;
    // Only the state block and members are touched past this point, so nothing here is clobbered
    // by the unwind.
    if (setjmp(state.jump)) {
        if (m_State->created)
            jpeg_destroy_decompress(&m_State->info);
        m_State->created = false;
        m_Target.Reset();
        LogFailure(kKind, m_State->message);
        return false;
    }
    ReadPicture(width, height, image == nullptr);
    jpeg_destroy_decompress(&state.info);
    state.created = false;
    if (image)
        image->Swap(m_Target);
    m_Target.Reset();
    return true;
}

void CJPEGDecoder::ReadPicture(uint32_t* width, uint32_t* height, bool headerOnly)
{
    State& state = *m_State;
    jpeg_decompress_struct& info = state.info;
    jpeg_create_decompress(&info);
    state.created = true;
    state.source.init_source = Callbacks::InitSource;
    state.source.fill_input_buffer = Callbacks::FillInputBuffer;
    state.source.skip_input_data = Callbacks::SkipInputData;
    state.source.resync_to_restart = jpeg_resync_to_restart;
    state.source.term_source = Callbacks::TermSource;
    state.source.next_input_byte = nullptr;
    state.source.bytes_in_buffer = 0;
    info.src = &state.source;

    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        Fail("CMYK pictures are not supported");
    if (!IsImageSizeAllowed(info.image_width, info.image_height)) {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "a picture of %ux%u pixels is larger than allowed",
                      info.image_width, info.image_height);
        Fail(reason);
    }
    // Grey pictures too: the library writes the rows straight in the buffer's 32-bit form (blue,
    // green, red and an opaque alpha in memory order), so no row is converted here. The output's
    // size is worked out without the decompressor's memory, which a header read does not need.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&info);
    if (info.output_components != 4 || !IsImageSizeAllowed(info.output_width, info.output_height))
        Fail("the picture does not decode to RGB");
    const uint32_t w = info.output_width;
    const uint32_t h = info.output_height;
    if (headerOnly) {
        *width = w;
        *height = h;
        return;
    }

    // Each 8x8 block of every component costs at least one bit of Huffman code (its DC value's
    // category; a sequential picture codes its end of block too), so no whole picture is smaller
    // than an eighth of a byte a block. A file under that holds too little of the picture it
    // claims to be taken for it, cut short or not, and is refused before the library sizes its
    // coefficient buffers and the pixels are allocated. Arithmetic coding has no such floor: its
    // pictures keep the size limit alone.
    if (!info.arith_code) {
        uint64_t blocks = 0;
        for (int i = 0; i < info.num_components; ++i)
            blocks +=
                static_cast<uint64_t>(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
        if (blocks > static_cast<uint64_t>(m_Size) * 8) {
            char reason[128];
            std::snprintf(reason, sizeof(reason),
                          "%u bytes cannot hold the data of a picture of %ux%u pixels", m_Size,
                          info.image_width, info.image_height);
            Fail(reason);
        }
    }
    jpeg_start_decompress(&info);
    if (!m_Target.Allocate(w, h))
        Fail("out of memory");
    // As many rows a call as the library gives (an MCU row of a subsampled picture is two or more).
    constexpr uint32_t kRowsPerCall = 16;
    while (info.output_scanline < h) {
        JSAMPROW rows[kRowsPerCall];
        const uint32_t first = info.output_scanline;
        const uint32_t count = std::min(kRowsPerCall, h - first);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(m_Target.pixels + static_cast<std::size_t>(first + i) * w);
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            Fail("the decoder stopped before the last row");
    }
    jpeg_finish_decompress(&info);
}

void CJPEGDecoder::Fail(const char* reason)
{
    std::snprintf(m_State->message, sizeof(m_State->message), "%s", reason);
    std::longjmp(m_State->jump, 1);
}

} // namespace zq::misc::imagelib
