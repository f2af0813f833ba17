/*
 * Compresses the samples to Vorbis and gathers the Ogg pages in one byte vector. Samples pass
 * through the analysis buffer, blocks, rate-controlled packets and then pages, with the three
 * header packets going first. The loop ends on the page that carries the end-of-stream mark, not
 * when the samples run out.
 */
#include "SampleGame/Builder/OggVorbisEncoder.h"
#include <vorbis/vorbisenc.h>
#include <algorithm>

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial)
{
  std::vector<std::uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  auto put = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  // Flushing closes the page early, so the first audio packet starts on a fresh page, as the
  // Vorbis mapping to Ogg requires.
  while (ogg_stream_flush(&os, &page) != 0)
    put(page);
  std::size_t frames = samples.size() / std::size_t(channels);
  std::size_t at = 0;
  bool done = false;
  while (!done)
  {
    std::size_t n = std::min<std::size_t>(1024, frames - at);
    // 2500 frames go in as 1024, 1024 and 452; then n is 0, and writing zero frames tells the
    // encoder that the input is over. Without that call no page would be marked as last and done
    // would stay false.
    if (n == 0)
      vorbis_analysis_wrote(&vd, 0);
    else
    {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[(at + i) * std::size_t(channels) + std::size_t(c)];
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1)
    {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet))
      {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0)
        {
          put(page);
          if (ogg_page_eos(&page))
            done = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}
