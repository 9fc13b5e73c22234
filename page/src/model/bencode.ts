// A small bencode reader (BEP 3) for .torrent files chosen in the page.
// Byte strings stay bytes; text is decoded as UTF-8 only where it is shown.

export type BValue = number | Uint8Array | BValue[] | BDict;
export interface BDict { [key: string]: BValue }

export class BencodeError extends Error {}

const MAX_DEPTH = 64;

function latin1(bytes: Uint8Array, start: number, end: number): string {
  let s = '';
  for (let i = start; i < end; i++) s += String.fromCharCode(bytes[i]);
  return s;
}

/** Decodes one complete bencoded value; anything malformed or trailing throws BencodeError. */
export function decodeBencode(bytes: Uint8Array): BValue {
  let pos = 0;

  function fail(what: string): never {
    throw new BencodeError(what + ' at byte ' + pos);
  }

  function readInteger(endByte: number): number {
    const start = pos;
    while (pos < bytes.length && bytes[pos] !== endByte) pos++;
    if (pos >= bytes.length) fail('unterminated number');
    const text = latin1(bytes, start, pos);
    if (!/^(0|-?[1-9]\d*)$/.test(text)) fail('malformed number');
    pos++;
    return Number(text);
  }

  function readValue(depth: number): BValue {
    if (depth > MAX_DEPTH) fail('nesting too deep');
    if (pos >= bytes.length) fail('unexpected end');
    const c = bytes[pos];
    if (c === 0x69) { // i
      pos++;
      return readInteger(0x65);
    }
    if (c === 0x6c) { // l
      pos++;
      const list: BValue[] = [];
      while (true) {
        if (pos >= bytes.length) fail('unterminated list');
        if (bytes[pos] === 0x65) { pos++; return list; }
        list.push(readValue(depth + 1));
      }
    }
    if (c === 0x64) { // d
      pos++;
      const dict: BDict = Object.create(null);
      while (true) {
        if (pos >= bytes.length) fail('unterminated dictionary');
        if (bytes[pos] === 0x65) { pos++; return dict; }
        const key = readValue(depth + 1);
        if (!(key instanceof Uint8Array)) fail('dictionary key is not a string');
        dict[latin1(key, 0, key.length)] = readValue(depth + 1);
      }
    }
    if (c >= 0x30 && c <= 0x39) {
      const length = readInteger(0x3a);
      if (length > bytes.length - pos) fail('string longer than the data');
      const s = bytes.subarray(pos, pos + length);
      pos += length;
      return s;
    }
    return fail('unexpected byte');
  }

  const value = readValue(0);
  if (pos !== bytes.length) fail('trailing data');
  return value;
}

/** UTF-8 text of a byte string; invalid sequences become U+FFFD. */
export function utf8Text(bytes: Uint8Array): string {
  let out = '';
  let i = 0;
  while (i < bytes.length) {
    const b = bytes[i];
    let cp = -1;
    let need = 0;
    if (b < 0x80) { cp = b; need = 0; } else if (b >= 0xc2 && b < 0xe0) { cp = b & 0x1f; need = 1; } else if (b >= 0xe0 && b < 0xf0) { cp = b & 0x0f; need = 2; } else if (b >= 0xf0 && b < 0xf5) { cp = b & 0x07; need = 3; }
    if (cp < 0 || i + need >= bytes.length) {
      out += '\ufffd';
      i++;
      continue;
    }
    let ok = true;
    for (let k = 1; k <= need; k++) {
      const cb = bytes[i + k];
      if ((cb & 0xc0) !== 0x80) { ok = false; break; }
      cp = (cp << 6) | (cb & 0x3f);
    }
    if (!ok || (need === 2 && cp < 0x800) || (need === 3 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff)) {
      out += '\ufffd';
      i++;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += String.fromCharCode(0xd800 + (cp >> 10), 0xdc00 + (cp & 0x3ff));
    } else {
      out += String.fromCharCode(cp);
    }
    i += need + 1;
  }
  return out;
}
