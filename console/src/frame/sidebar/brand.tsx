import { Mascot } from '../../look';

export function Brand() {
  return (
    <div className="brand">
      <Mascot size={24} still label="Pelkrow" />
      <span className="brand__word" aria-hidden="true">
        pelkrow
      </span>
    </div>
  );
}
