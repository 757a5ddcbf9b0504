/* crafted_photos.mjs - small photo files made byte by byte for the browser
   test: headers that claim a huge picture over a few bytes of data, and
   orientation records placed where only some readers look. */

const bytes = (...parts) => Buffer.concat(parts.map((p) => (Buffer.isBuffer(p) ? p : Buffer.from([p].flat()))));
const be16 = (n) => [n >> 8, n & 255];
const le16 = (n) => [n & 255, n >> 8];
const le24 = (n) => [n & 255, (n >> 8) & 255, n >> 16];
const le32 = (n) => [n & 255, (n >> 8) & 255, (n >> 16) & 255, n >>> 24];
const ascii = (text) => [...text].map((c) => c.charCodeAt(0));

/* PNG's CRC-32, computed here: zlib.crc32 came in Node.js 20.15, and
   Debian 12's Node.js is 18. */
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function riff(chunks) {
  const body = Buffer.concat([Buffer.from('WEBP'), ...chunks]);
  return Buffer.concat([Buffer.from('RIFF'), bytes(le32(body.length)), body]);
}

function riffChunk(type, data) {
  return Buffer.concat([Buffer.from(type), bytes(le32(data.length)), data, data.length & 1 ? bytes(0) : bytes()]);
}

/* A VP8L bitstream's first five bytes: signature, 14-bit width - 1 and height - 1. */
const vp8lHeader = (width, height) => bytes(0x2f, le32(((width - 1) & 0x3fff) | (((height - 1) & 0x3fff) << 14)));

/* A file of `format` whose header says width x height, then a little
   filler where the picture data would be.  jpeg: SOF0 and the scan
   header; gif: the logical screen and the first image; webp-vp8,
   webp-vp8l, webp-vp8x: the three ways a WebP states its size. */
export function headerOnly(format, width, height) {
  const filler = Array(48).fill(0);
  switch (format) {
  case 'jpeg':
    return bytes([0xff, 0xd8], [0xff, 0xc0], be16(17), 8, be16(height), be16(width), 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0,
      [0xff, 0xda], be16(12), 3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0, filler);
  case 'gif':
    return bytes(ascii('GIF89a'), le16(width), le16(height), 0, 0, 0,
      0x2c, le16(0), le16(0), le16(width), le16(height), 0, 8, filler);
  case 'webp-vp8':
    /* A key frame's tag (shown, a 10-byte first partition), its start code, then the size. */
    return riff([riffChunk('VP8 ', bytes(0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a, le16(width), le16(height), filler))]);
  case 'webp-vp8l':
    return riff([riffChunk('VP8L', bytes(vp8lHeader(width, height), filler))]);
  case 'webp-vp8x':
    return riff([riffChunk('VP8X', bytes(0, 0, 0, 0, le24(width - 1), le24(height - 1))),
      riffChunk('VP8L', bytes(vp8lHeader(width, height), filler))]);
  }
  throw new Error(`headerOnly: no format ${format}`);
}

/* A TIFF block (big-endian) whose first directory holds only the orientation. */
function tiffWithOrientation(orientation) {
  return bytes(ascii('MM'), 0, 42, 0, 0, 0, 8, be16(1), be16(0x0112), be16(3), 0, 0, 0, 1, be16(orientation), 0, 0, 0, 0, 0, 0);
}

/* A JPEG APP1 marker holding EXIF `orientation`; `tail` is the byte after
   "Exif\0", 0 in a well-formed block. */
export function exifSegment(orientation, tail = 0) {
  const data = bytes(ascii('Exif'), 0, tail, tiffWithOrientation(orientation));
  return bytes(0xff, 0xe1, be16(data.length + 2), data);
}

/* The JPEG with `segments` put right after its first marker segment (the
   JFIF header), where a browser reads EXIF. */
export function jpegWithSegments(jpeg, ...segments) {
  const afterFirst = 4 + jpeg.readUInt16BE(4);
  return Buffer.concat([jpeg.subarray(0, afterFirst), ...segments, jpeg.subarray(afterFirst)]);
}

/* The JPEG with each APP1 EXIF marker's byte after "Exif\0" set to `tail`. */
export function jpegWithExifTail(jpeg, tail) {
  const out = Buffer.from(jpeg);
  for (let at = out.indexOf('Exif\0'); at >= 0; at = out.indexOf('Exif\0', at + 1)) out[at + 5] = tail;
  return out;
}

/* The PNG with an eXIf chunk recording `orientation` right after IHDR. */
export function pngWithOrientation(png, orientation) {
  const type = Buffer.from('eXIf'), data = tiffWithOrientation(orientation);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([type, data])));
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const afterHeader = 8 + 12 + png.readUInt32BE(8);
  return Buffer.concat([png.subarray(0, afterHeader), length, type, data, crc, png.subarray(afterHeader)]);
}

/* A simple (VP8L) WebP remade as an extended one whose EXIF chunk records
   `orientation`: the VP8X header with its EXIF flag, the picture, then
   the EXIF chunk. */
export function webpWithOrientation(webp, orientation) {
  if (webp.toString('latin1', 12, 16) !== 'VP8L') throw new Error('webpWithOrientation: not a simple lossless WebP');
  const picture = webp.subarray(20, 20 + webp.readUInt32LE(16));
  const bits = picture.readUInt32LE(1);
  const width = (bits & 0x3fff) + 1, height = ((bits >>> 14) & 0x3fff) + 1;
  return riff([riffChunk('VP8X', bytes(0x08, 0, 0, 0, le24(width - 1), le24(height - 1))), riffChunk('VP8L', picture),
    riffChunk('EXIF', tiffWithOrientation(orientation))]);
}
