/* pcx.mjs - a 256-colour PCX picture (the programs' snapshots) as the RGBA
   bytes a canvas holds: each pixel's palette colour, alpha 255. */

/* Throws on anything but an 8-bit, one-plane picture with its palette. */
export function readPcxAsRgba(file) {
  if (file.length < 128 + 769 || file[0] !== 10) throw new Error('not a PCX picture');
  const bits = file[3], planes = file[65];
  if (bits !== 8 || planes !== 1) throw new Error(`${bits} bits in ${planes} planes, not 8 in 1`);
  const width = file.readUInt16LE(8) - file.readUInt16LE(4) + 1;
  const height = file.readUInt16LE(10) - file.readUInt16LE(6) + 1;
  const stride = file.readUInt16LE(66);
  const paletteAt = file.length - 768;
  if (file[paletteAt - 1] !== 12) throw new Error('no 256-colour palette');

  /* Run-length coding: a byte with its top two bits set repeats the next
     byte (its low six bits) times; runs may cross rows. */
  const rows = new Uint8Array(stride * height);
  for (let at = 128, out = 0; out < rows.length && at < paletteAt - 1;) {
    const b = file[at++];
    if (b >= 0xc0) {
      rows.fill(file[at++], out, Math.min(rows.length, out + (b & 0x3f)));
      out += b & 0x3f;
    } else {
      rows[out++] = b;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const index = rows[y * stride + x], to = (y * width + x) * 4;
      rgba[to] = file[paletteAt + index * 3];
      rgba[to + 1] = file[paletteAt + index * 3 + 1];
      rgba[to + 2] = file[paletteAt + index * 3 + 2];
      rgba[to + 3] = 255;
    }
  }
  return rgba;
}
