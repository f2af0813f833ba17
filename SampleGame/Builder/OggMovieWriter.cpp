/*
 * Builds a synthetic Ogg movie in memory: a two-colour Theora picture whose chroma shifts from
 * frame to frame, and Vorbis sine tones, each optional. Header pages go straight into the output,
 * because their order is fixed. Data pages are first collected with their end times, all video and
 * then all audio, and finally sorted by time and appended. The encoders and Ogg streams live from
 * the setup blocks to the teardown at the end, guarded throughout by the same two flags.
 */
#include "SampleGame/Builder/OggMovieWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace
{
  struct TimedPage
  {
    double time;
    // Index into the per-stream clock used when interleaving: 0 video, 1 audio. It is not the Ogg
    // serial number, which is 1 or 2.
    int stream;
    std::vector<uint8_t> bytes;
  };

  void Append(std::vector<uint8_t>& out, const ogg_page& page)
  {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }

  // Copies the page, since an ogg_page only points into its stream's buffers, which later calls on
  // that stream reuse.
  TimedPage Keep(const ogg_page& page, double time, int stream)
  {
    TimedPage kept{time, stream, {}};
    Append(kept.bytes, page);
    return kept;
  }
}

std::vector<uint8_t> WriteOggMovie(const OggMovieSettings& s)
{
  std::vector<uint8_t> out;
  std::vector<TimedPage> pages;
  // A zero width, height or frame count drops the video, and zero channels drops the audio. With
  // neither, the result is empty.
  const bool video = s.width > 0 && s.height > 0 && s.frames > 0;
  const bool audio = s.audioChannels > 0;
  ogg_page page;

  th_info ti;
  th_comment tc;
  th_enc_ctx* encoder = nullptr;
  ogg_stream_state videoStream{};
  if (video)
  {
    th_info_init(&ti);
    // Theora codes whole 16-pixel macroblocks, so the frame is rounded up and the picture size
    // keeps the real one: width 100 gives a 112 frame, 96 stays 96.
    ti.frame_width = uint32_t((s.width + 15) & ~15);
    ti.frame_height = uint32_t((s.height + 15) & ~15);
    ti.pic_width = uint32_t(s.width);
    ti.pic_height = uint32_t(s.height);
    ti.pic_x = 0;
    ti.pic_y = 0;
    ti.fps_numerator = uint32_t(s.framesPerSecond);
    ti.fps_denominator = 1;
    ti.aspect_numerator = ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    // Any value other than 2 or 3 selects 4:2:0.
    ti.pixel_fmt = s.pixelFormat == 2 ? TH_PF_422 : s.pixelFormat == 3 ? TH_PF_444 : TH_PF_420;
    ti.target_bitrate = 0;
    ti.quality = 48;
    ti.keyframe_granule_shift = 6;
    encoder = th_encode_alloc(&ti);
    th_comment_init(&tc);
    if (!s.durationComment.empty())
      th_comment_add_tag(&tc, const_cast<char*>("DURATION"), const_cast<char*>(s.durationComment.c_str()));
    ogg_stream_init(&videoStream, 1);
  }

  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state audioStream{};
  if (audio)
  {
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, s.audioChannels, s.audioRate, 0.3f);
    vorbis_comment_init(&vc);
    if (!s.durationComment.empty())
      vorbis_comment_add_tag(&vc, "DURATION", s.durationComment.c_str());
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    // The serial must differ from the video stream's, as it is what tells their pages apart in the
    // file.
    ogg_stream_init(&audioStream, 2);
  }

  // Headers: the first packet of each stream alone on its first page, then the rest.
  ogg_packet packet;
  std::vector<ogg_packet> laterVideoHeaders;
  if (video)
  {
    th_encode_flushheader(encoder, &tc, &packet);
    ogg_stream_packetin(&videoStream, &packet);
    // Flush, unlike pageout, forces out a page that isn't full, so the identification header gets
    // a page to itself.
    while (ogg_stream_flush(&videoStream, &page) > 0)
      Append(out, page);
  }
  if (audio)
  {
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&audioStream, &header);
    while (ogg_stream_flush(&audioStream, &page) > 0)
      Append(out, page);
    ogg_stream_packetin(&audioStream, &comment);
    // These two stay queued until the video's remaining headers are written.
    ogg_stream_packetin(&audioStream, &code);
  }
  if (video)
  {
    while (th_encode_flushheader(encoder, &tc, &packet) > 0)
      ogg_stream_packetin(&videoStream, &packet);
    while (ogg_stream_flush(&videoStream, &page) > 0)
      Append(out, page);
  }
  // Flushing here also makes the first audio data start on a fresh page, as Vorbis in Ogg
  // requires.
  if (audio)
    while (ogg_stream_flush(&audioStream, &page) > 0)
      Append(out, page);

  if (video)
  {
    const int w = int(ti.frame_width), h = int(ti.frame_height);
    const int cw = ti.pixel_fmt == TH_PF_444 ? w : w / 2;
    const int ch = ti.pixel_fmt == TH_PF_420 ? h / 2 : h;
    std::vector<uint8_t> planes[3] = {std::vector<uint8_t>(size_t(w) * h), std::vector<uint8_t>(size_t(cw) * ch), std::vector<uint8_t>(size_t(cw) * ch)};
    for (int f = 0; f < s.frames; ++f)
    {
      for (int p = 0; p < 3; ++p)
      {
        const int pw = p == 0 ? w : cw, ph = p == 0 ? h : ch;
        // The split follows the picture height, not the padded frame, so padding rows take the
        // bottom colour. At height 48 luma changes at row 24, and 4:2:0 chroma at row 12.
        const int pictureHalf = p == 0 ? s.height / 2 : (ti.pixel_fmt == TH_PF_420 ? s.height / 4 : s.height / 2);
        for (int y = 0; y < ph; ++y)
        {
          // Row 0 is the top of the picture.
          const uint8_t* yuv = y < pictureHalf ? s.topYuv : s.bottomYuv;
          int value = yuv[p];
          if (p != 0)
            value = std::clamp(value + ((f * 3) % 16) - 8, 16, 240);
          std::memset(planes[p].data() + size_t(y) * pw, value, size_t(pw));
        }
      }
      th_ycbcr_buffer buffer;
      for (int p = 0; p < 3; ++p)
      {
        buffer[p].width = p == 0 ? w : cw;
        buffer[p].height = p == 0 ? h : ch;
        buffer[p].stride = p == 0 ? w : cw;
        buffer[p].data = planes[p].data();
      }
      th_encode_ycbcr_in(encoder, buffer);
      // The flag is 1 on the final frame so that its last packet carries the end-of-stream mark.
      while (th_encode_packetout(encoder, f == s.frames - 1 ? 1 : 0, &packet) > 0)
        ogg_stream_packetin(&videoStream, &packet);
      while (ogg_stream_pageout(&videoStream, &page) > 0)
        pages.push_back(Keep(page, th_granule_time(encoder, ogg_page_granulepos(&page)), 0));
    }
    while (ogg_stream_flush(&videoStream, &page) > 0)
      pages.push_back(Keep(page, th_granule_time(encoder, ogg_page_granulepos(&page)), 0));
  }

  if (audio)
  {
    // A positive audioSeconds wins; otherwise the sound lasts as long as the video (50 frames at
    // 25 per second give 2 seconds), or one second without video.
    const double seconds = s.audioSeconds > 0.0 ? s.audioSeconds : (video ? double(s.frames) / s.framesPerSecond : 1.0);
    const long total = long(seconds * s.audioRate);
    const long chunk = 1024;
    for (long at = 0; at <= total; at += chunk)
    {
      const long n = std::min(chunk, total - at);
      if (n > 0)
      {
        float** buffer = vorbis_analysis_buffer(&vd, int(n));
        for (int c = 0; c < s.audioChannels; ++c)
          for (long i = 0; i < n; ++i)
            buffer[c][i] = 0.25f * float(std::sin(2.0 * M_PI * (440.0 + 110.0 * c) * double(at + i) / s.audioRate));
        vorbis_analysis_wrote(&vd, int(n));
      }
      else
        vorbis_analysis_wrote(&vd, 0);
      while (vorbis_analysis_blockout(&vd, &vb) == 1)
      {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &packet))
          ogg_stream_packetin(&audioStream, &packet);
      }
      while (ogg_stream_pageout(&audioStream, &page) > 0)
        pages.push_back(Keep(page, double(ogg_page_granulepos(&page)) / s.audioRate, 1));
      if (n <= 0)
        break;
    }
    while (ogg_stream_flush(&audioStream, &page) > 0)
      pages.push_back(Keep(page, double(ogg_page_granulepos(&page)) / s.audioRate, 1));
  }

  // Interleave by time, each stream's own order kept (a page that ends no packet
  // has no time of its own: it takes its predecessor's).
  double last[2] = {0.0, 0.0};
  for (TimedPage& p : pages)
  {
    // A page that ends no packet has granule position -1, hence a negative time, which this
    // maximum replaces. Times then never fall within a stream.
    p.time = std::max(p.time, last[p.stream]);
    last[p.stream] = p.time;
  }
  // Stability matters: pages of one stream with equal times must not swap, and on a tie between
  // streams video goes first.
  std::stable_sort(pages.begin(), pages.end(), [](const TimedPage& a, const TimedPage& b) { return a.time < b.time; });
  for (const TimedPage& p : pages)
    out.insert(out.end(), p.bytes.begin(), p.bytes.end());

  if (video)
  {
    ogg_stream_clear(&videoStream);
    th_encode_free(encoder);
    th_comment_clear(&tc);
    th_info_clear(&ti);
  }
  if (audio)
  {
    ogg_stream_clear(&audioStream);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    // Cleared last, because the dsp state set up from it keeps a pointer to it.
    vorbis_info_clear(&vi);
  }
  return out;
}
