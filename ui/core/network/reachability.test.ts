import {
  initialReachability,
  isReachable,
  reach,
  retryDelay,
  type ReachEvent,
  type Reachability,
} from './reachability';

const standalone = (over: Partial<Reachability> = {}): Reachability => ({
  standalone: true,
  deviceOnline: true,
  serviceAnswers: true,
  missedProbes: 0,
  ...over,
});
const cloud = (over: Partial<Reachability> = {}): Reachability =>
  standalone({ standalone: false, ...over });

const device = (online: boolean): ReachEvent => ({ kind: 'device', online });
const answered: ReachEvent = { kind: 'answered' };
const noAnswer: ReachEvent = { kind: 'no-answer' };
const missed: ReachEvent = { kind: 'probe-missed' };

describe('reachability of the service', () => {
  it.each([
    // edition, device flag, service answers → reachable
    [
      'standalone, no network link, local service answers',
      standalone({ deviceOnline: false }),
      true,
    ],
    ['standalone, network up, service silent', standalone({ serviceAnswers: false }), false],
    ['cloud, network down, service answered last', cloud({ deviceOnline: false }), false],
    ['cloud, network up, service silent', cloud({ serviceAnswers: false }), false],
    ['cloud, both fine', cloud(), true],
  ])('%s', (_case, state, reachable) => expect(isReachable(state)).toBe(reachable));

  it.each([
    ['standalone, device offline', true, false, true],
    ['cloud, device offline', false, false, false],
    ['cloud, device online', false, true, true],
  ])(
    'starts %s presuming the service answers, and probes at once',
    (_case, isStandalone, deviceOnline, reachable) => {
      const start = initialReachability(isStandalone, deviceOnline);
      expect(isReachable(start.state)).toBe(reachable);
      expect(start.probe).toBe(0);
    },
  );

  it.each<[string, Reachability, ReachEvent, boolean, number | 'cancel' | 'keep']>([
    // state before, event → reachable after, probe plan
    [
      'standalone: the device says offline: still reachable, ask the service now',
      standalone(),
      device(false),
      true,
      0,
    ],
    ['cloud: the device says offline: unreachable at once', cloud(), device(false), false, 0],
    [
      'cloud: the device is back: reachable when the service answered last',
      cloud({ deviceOnline: false }),
      device(true),
      true,
      0,
    ],
    [
      'a request got no answer: unreachable, confirm in a second',
      standalone(),
      noAnswer,
      false,
      1_000,
    ],
    [
      'another silent request while unreachable: the backoff is left alone',
      standalone({ serviceAnswers: false, missedProbes: 3 }),
      noAnswer,
      false,
      'keep',
    ],
    [
      'a missed probe: try again later',
      standalone({ serviceAnswers: false, missedProbes: 0 }),
      missed,
      false,
      2_000,
    ],
    [
      'a probe missed many times: at most half a minute',
      standalone({ serviceAnswers: false, missedProbes: 9 }),
      missed,
      false,
      30_000,
    ],
    [
      'any answer: reachable, no probe planned',
      standalone({ serviceAnswers: false, missedProbes: 4 }),
      answered,
      true,
      'cancel',
    ],
    [
      'cloud, any answer with the network down: still unreachable',
      cloud({ deviceOnline: false, serviceAnswers: false }),
      answered,
      false,
      'cancel',
    ],
  ])('%s', (_case, before, event, reachable, probe) => {
    const step = reach(before, event);
    expect(isReachable(step.state)).toBe(reachable);
    expect(step.probe).toBe(probe);
  });

  it('doubles the wait between probes from one second to half a minute, and starts over after an answer', () => {
    let state = standalone();
    const waits: (number | string)[] = [];
    for (const event of [
      noAnswer,
      missed,
      missed,
      missed,
      missed,
      missed,
      missed,
      answered,
      noAnswer,
      missed,
    ]) {
      const step = reach(state, event);
      state = step.state;
      waits.push(step.probe);
    }
    expect(waits).toEqual([
      1_000,
      2_000,
      4_000,
      8_000,
      16_000,
      30_000,
      30_000,
      'cancel',
      1_000,
      2_000,
    ]);
    expect([retryDelay(0), retryDelay(100)]).toEqual([1_000, 30_000]);
  });
});
