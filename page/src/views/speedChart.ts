// A small canvas line chart of download and upload speed over the last samples.
import { formatSpeed } from '../format';

const SAMPLES = 120;

export class SpeedHistory {
  down: number[] = [];
  up: number[] = [];

  push(down: number, up: number): void {
    this.down.push(down);
    this.up.push(up);
    if (this.down.length > SAMPLES) {
      this.down.shift();
      this.up.shift();
    }
  }

  clear(): void {
    this.down = [];
    this.up = [];
  }

  /** Nothing but zeros: the chart is a flat line that a new zero does not change. */
  flat(): boolean {
    for (let i = 0; i < this.down.length; i++) if (this.down[i] !== 0 || this.up[i] !== 0) return false;
    return true;
  }
}

// Reading computed style forces a style pass: remember the colours per theme.
const colourCache: { [key: string]: string } = {};

function cssColor(name: string, fallback: string): string {
  const key = (document.documentElement.getAttribute('data-theme') || '') + name;
  if (colourCache[key] === undefined) {
    const v = window.getComputedStyle(document.documentElement).getPropertyValue(name);
    colourCache[key] = v ? v.trim() : fallback;
  }
  return colourCache[key];
}

export function drawSpeedChart(canvas: HTMLCanvasElement, history: SpeedHistory): void {
  const ratio = window.devicePixelRatio || 1;
  // Sizes are read once: reading them on every draw would force a layout.
  const width = Number(canvas.getAttribute('data-w')) || canvas.clientWidth || 200;
  const height = Number(canvas.getAttribute('data-h')) || canvas.clientHeight || 80;
  if (!canvas.getAttribute('data-w') && canvas.clientWidth) {
    canvas.setAttribute('data-w', String(canvas.clientWidth));
    canvas.setAttribute('data-h', String(canvas.clientHeight));
  }
  if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, width, height);
  let max = 1024;
  for (let i = 0; i < history.down.length; i++) max = Math.max(max, history.down[i], history.up[i]);
  const line = (values: number[], color: string) => {
    if (values.length < 2) return;
    ctx.beginPath();
    const step = width / (SAMPLES - 1);
    const offset = SAMPLES - values.length;
    for (let i = 0; i < values.length; i++) {
      const x = (offset + i) * step;
      const y = height - 2 - (values[i] / max) * (height - 16);
      if (i === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.strokeStyle = color;
    ctx.lineWidth = 1.5;
    ctx.stroke();
  };
  ctx.strokeStyle = cssColor('--grid', '#ddd');
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(0, height - 1.5);
  ctx.lineTo(width, height - 1.5);
  ctx.stroke();
  line(history.up, cssColor('--up', '#e67e22'));
  line(history.down, cssColor('--accent', '#2d7be5'));
  ctx.fillStyle = cssColor('--muted', '#888');
  ctx.font = '11px sans-serif';
  ctx.fillText(formatSpeed(max), 4, 11);
}
