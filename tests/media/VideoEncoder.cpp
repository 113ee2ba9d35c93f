/*
 * Builds a complete Ogg Theora file in memory from a VideoSpec, with an optional Vorbis track, for
 * the video tests to load. Headers go first, in the order Ogg requires: the Theora first page
 * alone, then the Vorbis first page, then the rest of each stream's headers. The sound is then
 * encoded into pages that each carry their time. After that each picture frame is encoded, and its
 * pages carry a time as well. Finally the two page lists are either interleaved by time plus a lag
 * or written one whole track after the other.
 */
#include "media/VideoEncoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <vector>

namespace zqtest {

namespace {

// One page's bytes with the time its granule position stands for (-1 without one).
struct Page {
    std::string bytes;
    // A page with no granule position gets -1 here, and Interleave then carries the last known
    // audio time over it.
    double time;
};

// Drains every page the stream can give. Flushing also emits pages that are not full, while
// pageout emits only full pages.
void WritePages(ogg_stream_state& stream, std::string& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

void TakePages(ogg_stream_state& stream, std::vector<Page>& out, bool flush, double secondsPerGranule)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        std::string bytes(reinterpret_cast<const char*>(page.header), page.header_len);
        bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
        const ogg_int64_t granule = ogg_page_granulepos(&page);
        // Audio granules count samples and are scaled by 1 / rate. Video pages are scaled by the
        // seconds per frame.
        out.push_back({bytes, granule >= 0 ? static_cast<double>(granule) * secondsPerGranule : -1.0});
    }
}

// Each sound page goes behind the picture pages up to its time plus the lag.
std::string Interleave(const std::vector<Page>& audio, const std::vector<Page>& video, double lag)
{
    std::string out;
    size_t a = 0;
    double audioTime = 0.0;
    for (const Page& v : video) {
        while (a < audio.size()) {
            if (audio[a].time >= 0.0)
                audioTime = audio[a].time;
            if (v.time >= 0.0 && audioTime + lag > v.time)
                break;
            out += audio[a++].bytes;
        }
        out += v.bytes;
    }
    // Audio that runs past the last picture page is appended at the end.
    for (; a < audio.size(); ++a)
        out += audio[a].bytes;
    return out;
}

} // namespace

VideoSpec SolidFrames(int width, int height, const std::vector<Yuv>& colours, int fps)
{
    VideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = static_cast<int>(colours.size());
    spec.fpsNumerator = fps;
    // The colours are captured by value, so the spec still works after the caller's vector is
    // gone. The frame number picks the colour, and the position is ignored.
    spec.picture = [colours](int frame, int, int) { return colours[frame]; };
    return spec;
}

std::string EncodeVideo(const VideoSpec& spec)
{
    th_info info;
    th_info_init(&info);
    // The frame is the picture plus its offset, rounded up to whole 16-pixel blocks. For example,
    // an offset of 10 and a width of 20 make 30, which rounds up to 32.
    info.frame_width = (spec.pictureX + spec.width + 15) & ~15;
    info.frame_height = (spec.pictureY + spec.height + 15) & ~15;
    info.pic_width = spec.width;
    info.pic_height = spec.height;
    info.pic_x = spec.pictureX;
    info.pic_y = spec.pictureY;
    info.fps_numerator = spec.fpsNumerator;
    info.fps_denominator = spec.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = static_cast<th_pixel_fmt>(spec.pixelFormat);
    info.target_bitrate = 0;
    info.quality = 63;
    // Together with the forced keyframe frequency of 1, a granule shift of 0 makes every frame a
    // keyframe.
    info.keyframe_granule_shift = 0;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    int one = 1;
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &one, sizeof(one));

    std::string out;
    ogg_stream_state video;
    // The two logical streams need distinct serial numbers so that a reader can tell their pages
    // apart in the one file.
    ogg_stream_init(&video, 0x51);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&video, &packet);
        if (first)
            WritePages(video, out, true); // the BOS page alone
        first = false;
    }

    const bool withAudio = spec.audioChannels > 0;
    ogg_stream_state audio;
    vorbis_info vinfo;
    vorbis_comment vcomment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    if (withAudio) {
        vorbis_info_init(&vinfo);
        vorbis_encode_init_vbr(&vinfo, spec.audioChannels, spec.audioRate, 0.4f);
        vorbis_comment_init(&vcomment);
        vorbis_analysis_init(&dsp, &vinfo);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&audio, 0x52);
        ogg_packet h, hc, hcode;
        vorbis_analysis_headerout(&dsp, &vcomment, &h, &hc, &hcode);
        ogg_stream_packetin(&audio, &h);
        WritePages(audio, out, true);
        ogg_stream_packetin(&audio, &hc);
        ogg_stream_packetin(&audio, &hcode);
    }
    WritePages(video, out, true);
    if (withAudio)
        WritePages(audio, out, true);

    std::vector<Page> audioPages;
    if (withAudio) {
        // Runs libvorbis's block loop and flushes a page after each packet, so that audio pages
        // are small and each one carries a fine-grained time.
        const auto takeBlocks = [&] {
            while (vorbis_analysis_blockout(&dsp, &block) == 1) {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet p;
                while (vorbis_bitrate_flushpacket(&dsp, &p)) {
                    ogg_stream_packetin(&audio, &p);
                    TakePages(audio, audioPages, true, 1.0 / spec.audioRate);
                }
            }
        };
        // In pieces: the encoder works on the stack over all it holds, and a long track would
        // overflow it.
        const int frames = static_cast<int>(spec.audio.size()) / spec.audioChannels;
        constexpr int kPiece = 65536;
        for (int done = 0; done < frames; done += kPiece) {
            const int count = std::min(kPiece, frames - done);
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < spec.audioChannels; ++c)
                    buffer[c][i] = spec.audio[static_cast<size_t>(done + i) * spec.audioChannels + c];
            vorbis_analysis_wrote(&dsp, count);
            takeBlocks();
        }
        // Writing zero samples marks the end of the sound, so the encoder gives out its last
        // blocks and the final page.
        vorbis_analysis_wrote(&dsp, 0);
        takeBlocks();
        TakePages(audio, audioPages, true, 1.0 / spec.audioRate);
    }

    std::vector<Page> videoPages;
    // For example, a numerator of 10 over a denominator of 1 gives 0.1 seconds per frame.
    const double secondsPerFrame = static_cast<double>(spec.fpsDenominator) / spec.fpsNumerator;
    const int fw = static_cast<int>(info.frame_width);
    const int fh = static_cast<int>(info.frame_height);
    // Chroma planes are halved across for 4:2:0 and 4:2:2, down for 4:2:0.
    const int xs = spec.pixelFormat == TH_PF_444 ? 0 : 1;
    const int ys = spec.pixelFormat == TH_PF_420 ? 1 : 0;
    const int cw = fw >> xs;
    const int ch = fh >> ys;
    // The picture's colour at a coded pixel; the padding repeats the picture's edge.
    const auto at = [&](int f, int x, int y) {
        // Clamping means the padding around the picture repeats the picture's edge pixels.
        return spec.picture(f, std::clamp(x - spec.pictureX, 0, spec.width - 1),
                            std::clamp(y - spec.pictureY, 0, spec.height - 1));
    };
    std::vector<unsigned char> planeY(static_cast<size_t>(fw) * fh);
    std::vector<unsigned char> planeU(static_cast<size_t>(cw) * ch);
    std::vector<unsigned char> planeV(planeU.size());
    for (int f = 0; f < spec.frames; ++f) {
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                planeY[static_cast<size_t>(y) * fw + x] = at(f, x, y).y;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const Yuv c = at(f, x << xs, y << ys);
                planeU[static_cast<size_t>(y) * cw + x] = c.u;
                planeV[static_cast<size_t>(y) * cw + x] = c.v;
            }
        th_ycbcr_buffer yuv;
        yuv[0] = {fw, fh, fw, planeY.data()};
        yuv[1] = {cw, ch, cw, planeU.data()};
        yuv[2] = {cw, ch, cw, planeV.data()};
        th_encode_ycbcr_in(encoder, yuv);
        // Passing a nonzero flag for the last frame marks its packet as the end of the video
        // stream.
        while (th_encode_packetout(encoder, f == spec.frames - 1, &packet) > 0) {
            ogg_stream_packetin(&video, &packet);
            // One page per frame, as encoders of real files roughly write them.
            TakePages(video, videoPages, true, secondsPerFrame);
        }
    }
    // Catches anything left in the stream after the last packet.
    TakePages(video, videoPages, true, secondsPerFrame);

    // A negative lag turns interleaving off, and audioFirst then decides which whole track comes
    // first.
    if (spec.audioLag >= 0.0) {
        out += Interleave(audioPages, videoPages, spec.audioLag);
    } else {
        std::string a, v;
        for (const Page& p : audioPages)
            a += p.bytes;
        for (const Page& p : videoPages)
            v += p.bytes;
        out += spec.audioFirst ? a + v : v + a;
    }

    // Frees the Vorbis and Theora state in the reverse of the order it was set up.
    if (withAudio) {
        ogg_stream_clear(&audio);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&vcomment);
        vorbis_info_clear(&vinfo);
    }
    ogg_stream_clear(&video);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

} // namespace zqtest
