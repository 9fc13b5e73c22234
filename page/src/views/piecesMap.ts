// Draws which pieces a task has, from aria2's hexadecimal bitfield.

/** Above this many pieces the map is not drawn: it would be unreadable and slow. */
export const MAX_PIECES = 65536;

export function pieceBits(bitfield: string, numPieces: number): boolean[] {
  const out: boolean[] = [];
  for (let i = 0; i < numPieces; i++) {
    const nibble = parseInt(bitfield.charAt(i >> 2), 16);
    out.push(!isNaN(nibble) && (nibble & (8 >> (i & 3))) !== 0);
  }
  return out;
}

export function drawPieces(canvas: HTMLCanvasElement, bitfield: string, numPieces: number, have: string, missing: string): void {
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  const width = canvas.clientWidth || 400;
  const cell = numPieces > 4000 ? 3 : numPieces > 1000 ? 5 : 9;
  const perRow = Math.max(1, Math.floor(width / cell));
  const rows = Math.ceil(numPieces / perRow);
  canvas.width = width;
  canvas.height = Math.max(cell, rows * cell);
  canvas.style.height = canvas.height + 'px';
  const bits = pieceBits(bitfield, numPieces);
  for (let i = 0; i < numPieces; i++) {
    ctx.fillStyle = bits[i] ? have : missing;
    ctx.fillRect((i % perRow) * cell, Math.floor(i / perRow) * cell, cell - 1, cell - 1);
  }
}
