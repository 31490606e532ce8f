import qrcode from 'qrcode-generator';
import { useMemo } from 'react';

/** Modules of white border around the symbol. */
export const QR_QUIET_ZONE = 4;

/** The dark modules of the QR code of `value`: UTF-8 bytes, byte mode, level L, smallest version. */
export function qrModules(value: string): { size: number; dark: (row: number, col: number) => boolean } {
  // The library reads one byte per character, so the text goes in as its UTF-8 bytes.
  const bytes = new TextEncoder().encode(value);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  const code = qrcode(0, 'L');
  code.addData(binary, 'Byte');
  code.make();
  return { size: code.getModuleCount(), dark: (row, col) => code.isDark(row, col) };
}

/** One unit square per dark module, offset by the quiet zone, as a single path. */
export function qrPath(value: string): { units: number; path: string } {
  const { size, dark } = qrModules(value);
  const parts: string[] = [];
  for (let row = 0; row < size; row++) {
    for (let col = 0; col < size; col++) {
      if (dark(row, col)) parts.push(`M${col + QR_QUIET_ZONE} ${row + QR_QUIET_ZONE}h1v1h-1z`);
    }
  }
  return { units: size + 2 * QR_QUIET_ZONE, path: parts.join('') };
}

export function QrCode({ value, label, size = 220 }: { value: string; label: string; size?: number }) {
  const { units, path } = useMemo(() => qrPath(value), [value]);
  return (
    <svg
      className="qr"
      role="img"
      aria-label={label}
      width={size}
      height={size}
      viewBox={`0 0 ${units} ${units}`}
      shapeRendering="crispEdges"
    >
      <rect width={units} height={units} fill="#fff" />
      <path d={path} fill="#000" />
    </svg>
  );
}
