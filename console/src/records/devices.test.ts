import { describe, expect, it } from 'vitest';
import { Device } from './devices';

const AT = '2024-05-01T12:00:00Z';

describe('Device', () => {
  const device = { id: 'p1', name: 'Phone', pairedAt: AT, lastSeenAt: null, revokedAt: null, push: true };

  it('allows high-risk approvals unless told otherwise, and may leave guestId out', () => {
    expect(Device.parse(device)).toEqual({ ...device, highRiskApprovals: true });
    expect(Device.parse({ ...device, highRiskApprovals: false, guestId: null })).toMatchObject({
      highRiskApprovals: false,
      guestId: null,
    });
  });
});
